#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace host {

// Hands the heap's free pages back to the system once a period. Pictures and sounds decoded on
// the worker threads leave megabytes free in the allocator's arenas, which it would otherwise
// keep for good.
class freed_memory_release {
public:
    using clock_type = std::chrono::steady_clock;

    // `release` hands the pages back; by default the C library's call for it, where it has one.
    explicit freed_memory_release(clock_type::duration period,
                                  std::function<void()> release = release_free_pages);

    // Releases once a period has passed since the last release, or since the first call.
    void tick(clock_type::time_point now);

    static void release_free_pages();

private:
    clock_type::duration period_;
    std::function<void()> release_;
    std::optional<clock_type::time_point> next_;
};

}  // namespace host
