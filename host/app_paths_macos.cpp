/*
 * Places the data folder under home_dir(), whose exception for a missing HOME passes through.
 */
#include "host/app_paths.hpp"

namespace host {

std::filesystem::path app_data_dir() {
    return home_dir() / "Library" / "Application Support" / BUNDLE_IDENTIFIER;
}

}  // namespace host
