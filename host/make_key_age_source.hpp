#pragma once

#include <memory>

#include "host/key_age_source.hpp"

namespace host {

// The platform's key-age source, one implementation per platform (make_key_age_source_linux.cpp,
// make_key_age_source_macos.cpp), logging once which is used. On Linux a Wayland session gets
// the first of its own sources that works (make_wayland_key_age_source.hpp), an X11 session
// XInput2. Where none works (no display, no XInput2, nothing on Wayland) it logs why typing
// cannot be detected and returns the unavailable source.
std::unique_ptr<key_age_source> make_key_age_source();

}  // namespace host
