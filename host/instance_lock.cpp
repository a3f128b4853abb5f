#include "host/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace host {

instance_lock::instance_lock(const std::filesystem::path& data_folder) : folder_(data_folder) {
    std::error_code error;
    std::filesystem::create_directories(data_folder, error);
    if (error) {
        throw std::system_error(error, "cannot create " + folder_.string());
    }
    // Not inherited: a restarted instance must be able to take the lock for itself. Read-only
    // is enough to lock, so a data folder the player cannot write is still kept to one instance.
    descriptor_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor_ < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + folder_.string());
    }
    while (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return;
        }
        if (errno != EINTR) {
            const int failure = errno;
            ::close(descriptor_);
            descriptor_ = -1;
            throw std::system_error(failure, std::generic_category(),
                                    "cannot lock " + folder_.string());
        }
    }
    held_ = true;
}

instance_lock::~instance_lock() {
    // Closing the only descriptor of the open folder releases the lock.
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

}  // namespace host
