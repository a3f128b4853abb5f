#include "host/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace host {

instance_lock::instance_lock(const std::filesystem::path& data_folder)
    : file_(data_folder / "korvan.lock") {
    std::filesystem::create_directories(data_folder);
    // Not inherited: a restarted instance must be able to take the lock for itself.
    descriptor_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor_ < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + file_.string());
    }
    while (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return;
        }
        if (errno != EINTR) {
            const int error = errno;
            ::close(descriptor_);
            throw std::system_error(error, std::generic_category(),
                                    "cannot lock " + file_.string());
        }
    }
    held_ = true;
}

instance_lock::~instance_lock() {
    // Closing the only descriptor of the open file releases the lock.
    ::close(descriptor_);
}

}  // namespace host
