#include "host/updater/privileged_mover_linux.hpp"

#include <spawn.h>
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

privileged_outcome pkexec_mover::move(const std::filesystem::path& from,
                                      const std::filesystem::path& to) {
    // -T: `to` is the new name itself, never a folder to move into.
    return run_pkexec({"/bin/mv", "-T", "--", from.string(), to.string()});
}

privileged_outcome pkexec_mover::remove_all(const std::filesystem::path& path) {
    return run_pkexec({"/bin/rm", "-rf", "--", path.string()});
}

std::unique_ptr<privileged_mover> make_privileged_mover() {
    return std::make_unique<pkexec_mover>();
}

}  // namespace host
