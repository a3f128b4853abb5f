#include "host/updater/privileged_mover_macos.hpp"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace host {
namespace {

// osascript's exit status when the script failed, the user's cancelling included; the two are
// told apart by AppleScript's "User canceled" error (-128) on standard error, which is not
// captured here, so both count as not done.
privileged_outcome run_as_administrator(const std::string& shell_command) {
    const std::string script = osascript_mover::script_for(shell_command);
    // posix_spawn takes non-const pointers but does not write through them.
    std::vector<char*> argv{const_cast<char*>("/usr/bin/osascript"), const_cast<char*>("-e"),
                            const_cast<char*>(script.c_str()), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, "/usr/bin/osascript", nullptr, nullptr, argv.data(), environ) != 0) {
        return privileged_outcome::failed;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return privileged_outcome::failed;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? privileged_outcome::done
                                                         : privileged_outcome::cancelled;
}

}  // namespace

std::string osascript_mover::shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string osascript_mover::script_for(const std::string& shell_command) {
    std::string literal;
    for (const char c : shell_command) {
        if (c == '\\' || c == '"') {
            literal += '\\';
        }
        literal += c;
    }
    return "do shell script \"" + literal + "\" with administrator privileges";
}

privileged_outcome osascript_mover::replace_bundle(const std::filesystem::path& new_bundle,
                                                   const std::filesystem::path& install_location) {
    struct stat owner {};
    if (::stat(install_location.c_str(), &owner) != 0) {
        return privileged_outcome::failed;
    }
    const std::string staged = (install_location.parent_path() / ".korvan-update-XXXXXX").string();
    // The script's arguments follow "sh -c SCRIPT sh", each quoted as one shell word.
    return run_as_administrator(
        "/bin/sh -c " + shell_quoted(privileged_replace_script("/bin/mv")) + " sh " +
        shell_quoted(new_bundle.string()) + " " + shell_quoted(install_location.string()) + " " +
        shell_quoted(staged) + " " +
        shell_quoted(std::to_string(owner.st_uid) + ":" + std::to_string(owner.st_gid)));
}

std::unique_ptr<privileged_mover> make_privileged_mover() {
    return std::make_unique<osascript_mover>();
}

}  // namespace host
