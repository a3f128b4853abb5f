#include "host/app_paths.hpp"

#include <cstdlib>
#include <stdexcept>

namespace host {

namespace {

std::filesystem::path home() {
    const char* value = std::getenv("HOME");
    if (value == nullptr || *value == '\0') {
        throw std::runtime_error("HOME is not set");
    }
    return value;
}

}  // namespace

std::filesystem::path app_data_dir() {
#ifdef __APPLE__
    return home() / "Library" / "Application Support" / BUNDLE_IDENTIFIER;
#else
    // A relative XDG_DATA_HOME is invalid and ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / BUNDLE_IDENTIFIER;
    }
    return home() / ".local" / "share" / BUNDLE_IDENTIFIER;
#endif
}

}  // namespace host
