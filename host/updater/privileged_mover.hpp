#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace host {

// How a change that needed an administrator ended.
enum class privileged_outcome { done, cancelled, failed };

// Replaces the installed bundle with administrator rights, asking the user to authenticate once;
// used when the installed bundle's folder cannot be written by the user.
class privileged_mover {
public:
    virtual ~privileged_mover() = default;

    // In one privileged command: copies `new_bundle` beside `install_location`, gives it the
    // installed bundle's owner, moves the installed bundle aside, moves the copy into its place
    // (moving the old one back should that fail) and removes the old one.
    virtual privileged_outcome replace_bundle(const std::filesystem::path& new_bundle,
                                              const std::filesystem::path& install_location) = 0;
};

// This platform's way of asking for administrator rights (privileged_mover_linux.cpp,
// privileged_mover_macos.cpp).
std::unique_ptr<privileged_mover> make_privileged_mover();

// The POSIX shell script the privileged command runs, with the new bundle, the install location,
// a mktemp template beside it and the owner ("uid:gid") as its arguments $1 to $4; `move` is the
// command that renames a folder to a name that does not exist yet ("mv -T", or "mv" on macOS).
std::string privileged_replace_script(const std::string& move);

}  // namespace host
