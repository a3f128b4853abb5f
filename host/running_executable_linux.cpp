/*
 * Resolves the /proc/self/exe link; a failure throws std::filesystem::filesystem_error.
 */
#include "host/restart.hpp"

namespace host {

std::filesystem::path running_executable() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

}  // namespace host
