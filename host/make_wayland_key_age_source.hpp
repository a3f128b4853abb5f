#pragma once

#include <filesystem>
#include <memory>

#include "host/key_age_source.hpp"

namespace host {

// The first source that works in a Wayland session, where XWayland shows only keys typed into
// X11 windows: the keyboards read directly (from `devices`, described under `classes`), then
// the compositor's idle notification, then GNOME's idle monitor, else the unavailable source.
// Logs one line saying which was chosen and why the ones before it were not.
std::unique_ptr<key_age_source> make_wayland_key_age_source(const std::filesystem::path& devices,
                                                            const std::filesystem::path& classes);

}  // namespace host
