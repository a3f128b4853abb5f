/*
 * Replaces whole files through a temporary copy, clears leftover copies and reads files back under
 * a size limit. A write resolves links, fills a temporary_file beside the resolved file, renames
 * it into place and then flushes the folder; if a step throws, the destructor of temporary_file
 * cleans up. The stale-file removal covers runs where no destructor ran, and finds leftovers
 * through the same temporary_prefix the writer uses. Reading is separate and keeps to one open
 * descriptor from check to last byte.
 */
#include "host/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#include "host/logger.hpp"

namespace host {

namespace {

// The exception's code is errno as it stands at the throw, so this belongs directly after the
// failing call.
[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Temporary files are named "." + the file's name + "." + six characters from mkstemp.
constexpr std::size_t TEMPORARY_SUFFIX_SIZE = 6;

std::string temporary_prefix(const std::filesystem::path& file) {
    return "." + file.filename().string() + ".";
}

// For save.json the prefix ".save.json." has 11 characters, so a match has exactly 17:
// ".save.json.a1B2c3" passes, while ".save.json.backup1" has 18 and is refused. The exact length
// also keeps the loop below on the six suffix characters.
bool is_temporary_file_name(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + TEMPORARY_SUFFIX_SIZE || !name.starts_with(prefix)) {
        return false;
    }
    for (std::size_t at = prefix.size(); at < name.size(); ++at) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (std::isalnum(static_cast<unsigned char>(name[at])) == 0) {
            return false;
        }
    }
    return true;
}

// Closes the descriptor on every way out of the reader, its many throws included.
class descriptor_closer {
public:
    explicit descriptor_closer(int open_descriptor) : descriptor(open_descriptor) {}
    ~descriptor_closer() { ::close(descriptor); }
    descriptor_closer(const descriptor_closer&) = delete;
    descriptor_closer& operator=(const descriptor_closer&) = delete;

private:
    int descriptor;
};

std::string error_text() {
    return std::generic_category().message(errno);
}

// Closes and removes the temporary file unless the rename took it over.
class temporary_file {
public:
    explicit temporary_file(std::string path_template) : path(std::move(path_template)) {
        // mkstemp writes the characters it chose over the six X in path, so path then names the
        // real file. If it fails, the constructor throws and the destructor does not run, so
        // nothing is unlinked.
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
            // A write may take only part of the bytes; the loop offers the rest again.
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        // The data must reach the disk before the rename, or a crash could leave the new name on a
        // file with missing contents.
        if (::fsync(descriptor) != 0) {
            fail("cannot flush " + path);
        }
        // The member is cleared before closing, so that a failed close does not make the
        // destructor close the same number a second time.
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

std::filesystem::path follow_links(std::filesystem::path path) {
    constexpr int MAX_LINKS = 40;
    for (int followed = 0; followed < MAX_LINKS; ++followed) {
        std::error_code error;
        // A path that is missing or cannot be examined does not count as a link either, so it is
        // returned as it stands.
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
            return path;
        }
        const std::filesystem::path link = std::filesystem::read_symlink(path, error);
        if (error) {
            return path;
        }
        // A relative link counts from the folder that holds it: /a/b pointing to c/d becomes
        // /a/c/d.
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

void write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path file = follow_links(target);
    const std::filesystem::path folder = file.parent_path();
    std::filesystem::create_directories(folder);
    // The temporary file shares the target's folder because a rename cannot cross file systems.
    temporary_file temporary(
        (folder / (temporary_prefix(file) + std::string(TEMPORARY_SUFFIX_SIZE, 'X'))).string());
    temporary.write_all(bytes);
    temporary.rename_to(file);
    flush_folder(folder);
}

void remove_stale_temporary_files(const std::filesystem::path& target) {
    const std::filesystem::path file = follow_links(target);
    const std::string prefix = temporary_prefix(file);
    // Best effort: a folder that cannot be listed holds nothing this run can clean.
    std::error_code error;
    // A failed listing or a failed step sets the error, and the loop then ends without throwing.
    for (std::filesystem::directory_iterator entry(file.parent_path(), error), end;
         !error && entry != end; entry.increment(error)) {
        const std::filesystem::path& found = entry->path();
        std::error_code ignored;
        // symlink_status looks at the entry itself, so a link or folder with a matching name
        // stays. The message is logged only when remove reports that it deleted something.
        if (is_temporary_file_name(found.filename().string(), prefix) &&
            std::filesystem::is_regular_file(std::filesystem::symlink_status(found, ignored)) &&
            std::filesystem::remove(found, ignored)) {
            logger::info("removed " + found.string() + ", left by an interrupted write");
        }
    }
}

std::optional<std::string> read_regular_file(const std::filesystem::path& file, std::size_t limit) {
    // Non-blocking, so that opening a pipe cannot wait for a writer.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        // A link whose target is missing also gives ENOENT and so counts as no file.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw std::runtime_error("cannot open it: " + error_text());
    }
    const descriptor_closer closer(descriptor);
    struct stat info {};
    // Examining the open descriptor rather than the path means the check and the reads concern the
    // same file, even if the path is replaced meanwhile.
    if (::fstat(descriptor, &info) != 0) {
        throw std::runtime_error("cannot examine it: " + error_text());
    }
    if (!S_ISREG(info.st_mode)) {
        throw std::runtime_error("it is not a regular file");
    }
    const std::string too_large = "it holds more than " + std::to_string(limit) + " bytes";
    // Refuses a file that is already too large before reading any of it; exactly limit bytes are
    // allowed.
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        throw std::runtime_error(too_large);
    }
    // The file may grow while it is read: reading stops once it passes the limit.
    std::string bytes;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("cannot read it: " + error_text());
        }
        if (count == 0) {
            return bytes;
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
        // Checked after each block, so the string never holds more than limit plus one buffer of
        // 65536 bytes.
        if (bytes.size() > limit) {
            throw std::runtime_error(too_large);
        }
    }
}

}  // namespace host
