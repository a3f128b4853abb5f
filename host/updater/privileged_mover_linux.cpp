#include "host/updater/privileged_mover_linux.hpp"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace host {
namespace {

// pkexec's exit status when the user dismissed the authentication dialog or was not authorised.
constexpr int pkexec_not_authorised = 126;

privileged_outcome run_pkexec(const std::vector<std::string>& command) {
    // posix_spawn takes non-const pointers but does not write through them.
    std::vector<char*> argv{const_cast<char*>("pkexec")};
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    if (::posix_spawnp(&child, "pkexec", nullptr, nullptr, argv.data(), environ) != 0) {
        return privileged_outcome::failed;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return privileged_outcome::failed;
        }
    }
    if (!WIFEXITED(status)) {
        return privileged_outcome::failed;
    }
    if (WEXITSTATUS(status) == pkexec_not_authorised) {
        return privileged_outcome::cancelled;
    }
    return WEXITSTATUS(status) == 0 ? privileged_outcome::done : privileged_outcome::failed;
}

}  // namespace

privileged_outcome pkexec_mover::replace_bundle(const std::filesystem::path& new_bundle,
                                                const std::filesystem::path& install_location) {
    struct stat owner {};
    if (::stat(install_location.c_str(), &owner) != 0) {
        return privileged_outcome::failed;
    }
    const std::string staged = (install_location.parent_path() / ".korvan-update-XXXXXX").string();
    // -T: a target is the new name itself, never a folder to move into.
    return run_pkexec({"/bin/sh", "-c", privileged_replace_script("/bin/mv -T"), "sh",
                       new_bundle.string(), install_location.string(), staged,
                       std::to_string(owner.st_uid) + ":" + std::to_string(owner.st_gid)});
}

std::unique_ptr<privileged_mover> make_privileged_mover() {
    return std::make_unique<pkexec_mover>();
}

}  // namespace host
