/*
 * Supplies the Core Graphics key-age source, with no other source to fall back on.
 */
#include "host/core_graphics_key_age_source.hpp"
#include "host/make_key_age_source.hpp"

namespace host {

std::unique_ptr<key_age_source> make_key_age_source() {
    return std::make_unique<core_graphics_key_age_source>();
}

}  // namespace host
