#pragma once

#include <memory>

#include "host/key_age_source.hpp"

namespace host {

// The one place that picks the platform's key-age source. Where none works (no X display,
// a pure Wayland session, no XInput2) it logs once why typing cannot be detected and returns
// the unavailable source.
std::unique_ptr<key_age_source> make_key_age_source();

}  // namespace host
