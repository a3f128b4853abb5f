#pragma once

#include <filesystem>
#include <memory>

namespace host {

// How a change that needed an administrator ended.
enum class privileged_outcome { done, cancelled, failed };

// Moves and removes files with administrator rights, asking the user to authenticate; used when
// the installed bundle's folder cannot be written by the user.
class privileged_mover {
public:
    virtual ~privileged_mover() = default;

    // Renames `from` to `to`, which must not exist yet.
    virtual privileged_outcome move(const std::filesystem::path& from,
                                    const std::filesystem::path& to) = 0;
    // Removes `path` and everything below it.
    virtual privileged_outcome remove_all(const std::filesystem::path& path) = 0;
};

// This platform's way of asking for administrator rights (privileged_mover_linux.cpp,
// privileged_mover_macos.cpp).
std::unique_ptr<privileged_mover> make_privileged_mover();

}  // namespace host
