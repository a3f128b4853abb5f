#pragma once

#include <atomic>
#include <cstdint>

#include "host/key_age_source.hpp"

namespace host {

// The times of the last key press and release a source has taken in, on the steady clock:
// written by the thread that takes events in, read as ages by the monitor's thread.
class key_event_times {
public:
    static std::int64_t now_ns();

    void press(std::int64_t at_ns) { last_press.store(at_ns); }
    void release(std::int64_t at_ns) { last_release.store(at_ns); }
    // Ages in seconds at `now_ns`, +infinity for what never happened; modifier changes are not
    // told apart from other keys, so that age is always +infinity.
    key_ages ages(std::int64_t now_ns) const;

private:
    // -1 until the first.
    std::atomic<std::int64_t> last_press{-1};
    std::atomic<std::int64_t> last_release{-1};
};

}  // namespace host
