/*
 * Reads the home folder from the environment, treating an empty HOME like a missing one.
 */
#include "host/app_paths.hpp"

#include <cstdlib>
#include <stdexcept>

namespace host {

std::filesystem::path home_dir() {
    const char* value = std::getenv("HOME");
    if (value == nullptr || *value == '\0') {
        throw std::runtime_error("HOME is not set");
    }
    return value;
}

}  // namespace host
