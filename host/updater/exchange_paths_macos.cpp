/*
 * Swaps two paths with a single renamex_np call and folds the errors for an unavailable swap into
 * one code, passing other errno values through.
 */
#include <stdio.h>

#include <cerrno>

#include "host/updater/exchange_paths.hpp"

namespace host {

std::error_code exchange_paths(const std::filesystem::path& first,
                               const std::filesystem::path& second) {
    if (::renamex_np(first.c_str(), second.c_str(), RENAME_SWAP) == 0) {
        return {};
    }
    if (errno == ENOTSUP || errno == EINVAL) {
        return std::make_error_code(std::errc::function_not_supported);
    }
    return {errno, std::generic_category()};
}

}  // namespace host
