#pragma once

#include "host/key_age_source.hpp"

namespace host {

// Where keys cannot be observed: every age is +infinity, so the user never counts as active.
class unavailable_key_age_source : public key_age_source {
public:
    key_ages ages() override;
};

}  // namespace host
