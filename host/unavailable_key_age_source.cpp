/*
 * Answers every query with three infinite ages, beyond any finite limit.
 */
#include "host/unavailable_key_age_source.hpp"

#include <limits>

namespace host {

key_ages unavailable_key_age_source::ages() {
    constexpr double NEVER = std::numeric_limits<double>::infinity();
    return {NEVER, NEVER, NEVER};
}

}  // namespace host
