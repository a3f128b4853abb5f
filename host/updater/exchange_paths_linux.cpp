#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include "host/updater/exchange_paths.hpp"

namespace host {

std::error_code exchange_paths(const std::filesystem::path& first,
                               const std::filesystem::path& second) {
    if (::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0) {
        return {};
    }
    // Older kernels and some file systems (many network ones) have no exchange.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
        return std::make_error_code(std::errc::function_not_supported);
    }
    return {errno, std::generic_category()};
}

}  // namespace host
