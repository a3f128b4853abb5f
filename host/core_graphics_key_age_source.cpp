/*
 * Asks Core Graphics afresh on each call and returns the three ages in the order key-down, key-up,
 * modifier change, with no state kept between calls.
 */
#include "host/core_graphics_key_age_source.hpp"

#include <CoreGraphics/CoreGraphics.h>

namespace host {

key_ages core_graphics_key_age_source::ages() {
    constexpr auto SESSION = static_cast<CGEventSourceStateID>(0);
    return {CGEventSourceSecondsSinceLastEventType(SESSION, static_cast<CGEventType>(10)),
            CGEventSourceSecondsSinceLastEventType(SESSION, static_cast<CGEventType>(11)),
            CGEventSourceSecondsSinceLastEventType(SESSION, static_cast<CGEventType>(12))};
}

}  // namespace host
