#pragma once

#include <string>

#include "host/updater/privileged_mover.hpp"

namespace host {

// Runs mv and rm as an AppleScript "do shell script ... with administrator privileges", which
// asks for an administrator's name and password. Every path is single-quoted for the shell and
// the script escaped for AppleScript, so every character of it is taken literally.
class osascript_mover final : public privileged_mover {
public:
    privileged_outcome move(const std::filesystem::path& from,
                            const std::filesystem::path& to) override;
    privileged_outcome remove_all(const std::filesystem::path& path) override;

    // The AppleScript that runs `shell_command` as an administrator.
    static std::string script_for(const std::string& shell_command);
    // `text` as one shell word: in single quotes, each ' written as '\''.
    static std::string shell_quoted(const std::string& text);
};

}  // namespace host
