#include <cstdlib>

#include "host/app_paths.hpp"

namespace host {

std::filesystem::path app_data_dir() {
    // A relative XDG_DATA_HOME is invalid and ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / BUNDLE_IDENTIFIER;
    }
    return home_dir() / ".local" / "share" / BUNDLE_IDENTIFIER;
}

}  // namespace host
