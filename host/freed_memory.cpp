/*
 * Runs a callback at most once per period, driven by the times passed to `tick`.
 */
#include "host/freed_memory.hpp"

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace host {

freed_memory_release::freed_memory_release(clock_type::duration period,
                                           std::function<void()> release)
    : period_(period), release_(std::move(release)) {}

void freed_memory_release::tick(clock_type::time_point now) {
    if (!next_) {
        next_ = now + period_;
        return;
    }
    if (now >= *next_) {
        release_();
        // Counted from now, so a late tick releases once: due at 10 s with a 10 s period, one at
        // 25 s sets 35 s.
        next_ = now + period_;
    }
}

void freed_memory_release::release_free_pages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace host
