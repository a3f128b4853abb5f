#pragma once

#include <string>

#include "host/updater/privileged_mover.hpp"

namespace host {

// Runs the replacement script as one AppleScript "do shell script ... with administrator
// privileges", which asks for an administrator's name and password once. Every path is
// single-quoted for the shell and the script escaped for AppleScript, so every character of it is
// taken literally.
class osascript_mover final : public privileged_mover {
public:
    privileged_outcome replace_bundle(const std::filesystem::path& new_bundle,
                                      const std::filesystem::path& install_location) override;

    // The AppleScript that runs `shell_command` as an administrator.
    static std::string script_for(const std::string& shell_command);
    // `text` as one shell word: in single quotes, each ' written as '\''.
    static std::string shell_quoted(const std::string& text);
};

}  // namespace host
