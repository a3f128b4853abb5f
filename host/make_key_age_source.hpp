#pragma once

#include <memory>

#include "host/key_age_source.hpp"

namespace host {

// The platform's key-age source, one implementation per platform (make_key_age_source_x11.cpp,
// make_key_age_source_macos.cpp). Where none works (no X display, a pure Wayland session, no
// XInput2) it logs once why typing cannot be detected and returns the unavailable source.
std::unique_ptr<key_age_source> make_key_age_source();

}  // namespace host
