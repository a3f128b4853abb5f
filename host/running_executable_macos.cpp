/*
 * Asks dyld for the program's path and resolves symbolic links in it.
 */
#include <mach-o/dyld.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/restart.hpp"

namespace host {

std::filesystem::path running_executable() {
    std::uint32_t size = 0;
    // With no room given, this call only stores the needed size.
    _NSGetExecutablePath(nullptr, &size);
    std::string path(size, '\0');
    if (_NSGetExecutablePath(path.data(), &size) != 0) {
        throw std::runtime_error("cannot find the running executable");
    }
    // c_str() drops the terminator counted in the size.
    return std::filesystem::canonical(path.c_str());
}

}  // namespace host
