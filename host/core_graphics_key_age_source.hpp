#pragma once

#include "host/key_age_source.hpp"

namespace host {

// Keyboard activity on macOS from Core Graphics: the seconds since the last key-down (10),
// key-up (11) and modifier change (12) in the combined state of the login session (0).
class core_graphics_key_age_source : public key_age_source {
public:
    key_ages ages() override;
};

}  // namespace host
