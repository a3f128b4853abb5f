#include "host/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace host {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Closes and removes the temporary file unless the rename took it over.
class temporary_file {
public:
    explicit temporary_file(std::string path_template) : path(std::move(path_template)) {
        descriptor = ::mkstemp(path.data());
        if (descriptor < 0) {
            fail("cannot create " + path);
        }
    }
    ~temporary_file() {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        if (!renamed) {
            ::unlink(path.c_str());
        }
    }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    void write_all(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fail("cannot write " + path);
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        if (::fsync(descriptor) != 0) {
            fail("cannot flush " + path);
        }
        const int closing = descriptor;
        descriptor = -1;
        if (::close(closing) != 0) {
            fail("cannot close " + path);
        }
    }

    void rename_to(const std::filesystem::path& target) {
        if (::rename(path.c_str(), target.c_str()) != 0) {
            fail("cannot replace " + target.string());
        }
        renamed = true;
    }

private:
    std::string path;
    int descriptor = -1;
    bool renamed = false;
};

// Makes the rename itself durable; a failure here leaves a complete file either way.
void flush_folder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

}  // namespace

void write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path folder = target.parent_path();
    std::filesystem::create_directories(folder);
    temporary_file temporary((folder / ("." + target.filename().string() + ".XXXXXX")).string());
    temporary.write_all(bytes);
    temporary.rename_to(target);
    flush_folder(folder);
}

}  // namespace host
