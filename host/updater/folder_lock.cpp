/*
 * Holds an flock through an open folder descriptor, so closing the descriptor in the destructor
 * gives the lock up.
 */
#include "host/updater/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace host {

folder_lock::folder_lock(const std::filesystem::path& folder, wait how) {
    descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        return;
    }
    const int operation = how == wait::yes ? LOCK_EX : LOCK_EX | LOCK_NB;
    int result = 0;
    // A signal can interrupt a waiting flock, so EINTR repeats the call.
    while ((result = ::flock(descriptor, operation)) != 0 && errno == EINTR) {
    }
    taken_ = result == 0;
}

folder_lock::~folder_lock() {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

}  // namespace host
