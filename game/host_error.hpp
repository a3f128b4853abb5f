#pragma once

#include <stdexcept>

namespace game {

// A host request that was refused (outside the grants) or failed while it ran.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace game
