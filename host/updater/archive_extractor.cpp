#include "host/updater/archive_extractor.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/types.h>

#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace host {

namespace {

namespace fs = std::filesystem;

using path_parts = std::vector<std::string>;
using archive_reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using disk_writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

// Symbolic links a path may pass through before the system gives up on it.
constexpr int MAX_LINK_HOPS = 40;

// Only the read, write and execute bits of an entry are kept, without write for others: no
// set-id or sticky bits, nothing another account could change in the bundle.
constexpr mode_t KEPT_PERMISSION_BITS = 0775;

[[noreturn]] void refuse(const std::string& why) {
    throw std::runtime_error(why);
}

// libarchive's text, with the system's reason when it has one ("Write failed: No space left on
// device").
[[noreturn]] void fail(archive* handle) {
    const char* text = archive_error_string(handle);
    std::string why = text != nullptr ? text : "The update archive could not be unpacked";
    const int error = archive_errno(handle);
    if (error > 0) {
        const std::string reason = std::generic_category().message(error);
        if (why.find(reason) == std::string::npos) {
            why += ": " + reason;
        }
    }
    throw std::runtime_error(why);
}

// The components of a '/'-separated path; empty ones ("a//b", a trailing '/') and "." say
// nothing and are dropped, so what remains can never turn absolute when joined.
path_parts components(std::string_view path) {
    path_parts parts;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const auto part = path.substr(0, slash);
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return parts;
}

fs::path join(fs::path root, const path_parts& parts) {
    for (const auto& part : parts) {
        root /= part;
    }
    return root;
}

// Why an archive path may not be unpacked at all, judged before its first component is dropped
// (so "../x" is refused even though dropping ".." would leave "x").
std::optional<std::string> path_problem(std::string_view path) {
    if (path.empty()) {
        return "Refused update archive entry without a path";
    }
    if (path.front() == '/') {
        return "Refused update archive entry with an absolute path: " + std::string(path);
    }
    for (const auto& part : components(path)) {
        if (part == "..") {
            return "Refused update archive entry with a \"..\" component: " + std::string(path);
        }
    }
    return std::nullopt;
}

// The path below the extraction folder that a checked archive path stands for.
path_parts without_top_folder(std::string_view path) {
    auto parts = components(path);
    if (!parts.empty()) {
        parts.erase(parts.begin());
    }
    return parts;
}

// Whether following the relative path `target` from the folder `from` (below `root`) leaves
// `root`, following the links already on disk on the way. `root` holds no links in its own path.
bool leads_outside(const fs::path& root, path_parts from, const path_parts& target) {
    std::deque<std::string> pending(target.begin(), target.end());
    int hops = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == "..") {
            if (from.empty()) {
                return true;
            }
            from.pop_back();
            continue;
        }
        from.push_back(part);
        std::error_code error;
        const auto here = join(root, from);
        if (!fs::is_symlink(fs::symlink_status(here, error))) {
            continue;
        }
        // The system gives up on a longer chain (a loop), so it leads nowhere, outside included.
        if (++hops > MAX_LINK_HOPS) {
            return false;
        }
        const auto link = fs::read_symlink(here, error).string();
        if (error || link.empty() || link.front() == '/') {
            return true;
        }
        from.pop_back();
        const auto link_parts = components(link);
        pending.insert(pending.begin(), link_parts.begin(), link_parts.end());
    }
    return false;
}

// Whether a symbolic link in the folder `folder` (below `root`) to `target` leads outside `root`.
bool symlink_leads_outside(const fs::path& root, path_parts folder, std::string_view target) {
    return target.empty() || target.front() == '/' ||
           leads_outside(root, std::move(folder), components(target));
}

[[noreturn]] void refuse_link(std::string_view path, std::string_view target) {
    refuse("Refused update archive link that leads outside the bundle: " + std::string(path) +
           " -> " + std::string(target));
}

// Every entry must lie in the one top-level folder, the bundle: a second one would be merged
// into it. `top_folder` is the first entry's, empty before it.
void require_one_top_folder(std::string_view path, std::string& top_folder) {
    const auto parts = components(path);
    if (parts.empty()) {
        return;
    }
    if (top_folder.empty()) {
        top_folder = parts.front();
    } else if (parts.front() != top_folder) {
        refuse("Refused update archive with more than one top-level folder: " + top_folder +
               " and " + parts.front());
    }
}

// Points `entry` at its place below `root`, refusing what would leave it. Returns false for the
// top-level folder itself, which is not unpacked.
bool place_entry(archive_entry* entry, const fs::path& root, std::string& top_folder) {
    const char* raw_path = archive_entry_pathname(entry);
    const std::string path = raw_path != nullptr ? raw_path : "";
    if (auto problem = path_problem(path)) {
        refuse(*problem);
    }
    require_one_top_folder(path, top_folder);
    const auto parts = without_top_folder(path);
    if (parts.empty()) {
        return false;
    }
    archive_entry_set_pathname(entry, join(root, parts).c_str());

    if (const char* hardlink = archive_entry_hardlink(entry)) {
        const auto target = without_top_folder(hardlink);
        if (path_problem(hardlink) || target.empty() || leads_outside(root, {}, target)) {
            refuse_link(path, hardlink);
        }
        archive_entry_set_hardlink(entry, join(root, target).c_str());
    } else if (archive_entry_filetype(entry) == AE_IFLNK) {
        const char* raw_target = archive_entry_symlink(entry);
        const std::string target = raw_target != nullptr ? raw_target : "";
        if (symlink_leads_outside(root, path_parts(parts.begin(), parts.end() - 1), target)) {
            refuse_link(path, target);
        }
    } else if (archive_entry_filetype(entry) != AE_IFREG &&
               archive_entry_filetype(entry) != AE_IFDIR) {
        refuse("Refused update archive entry that is not a file, folder or link: " + path);
    }
    archive_entry_set_perm(entry, archive_entry_perm(entry) & KEPT_PERMISSION_BITS);
    return true;
}

void copy_data(archive* reader, archive* writer) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int read = archive_read_data_block(reader, &block, &size, &offset);
        if (read == ARCHIVE_EOF) {
            return;
        }
        if (read < ARCHIVE_WARN) {
            fail(reader);
        }
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
            fail(writer);
        }
    }
}

// A link checked on its own may still lead outside once the links it passes through are in
// place (or a hard link gives its target a new folder), so every link is checked again at the end.
void refuse_links_leading_outside(const fs::path& root) {
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_symlink()) {
            continue;
        }
        const auto relative = item.path().lexically_relative(root);
        const auto target = fs::read_symlink(item.path()).string();
        if (symlink_leads_outside(root, components(relative.parent_path().string()), target)) {
            refuse_link(relative.string(), target);
        }
    }
}

archive_reader open_gzip_tar(std::string_view bytes) {
    archive_reader reader(archive_read_new(), &archive_read_free);
    if (!reader) {
        throw std::bad_alloc();
    }
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        fail(reader.get());
    }
    if (archive_filter_code(reader.get(), 0) != ARCHIVE_FILTER_GZIP) {
        refuse("The update archive is not gzip-compressed");
    }
    return reader;
}

disk_writer open_disk_writer() {
    disk_writer writer(archive_write_disk_new(), &archive_write_free);
    if (!writer) {
        throw std::bad_alloc();
    }
    // Entry paths reach the writer as absolute paths inside the extraction folder, already
    // checked above; the writer refuses ".." and writing through any link on disk besides.
    // ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS is left out: it refuses the folder's own absolute
    // path too, and relative paths would mean changing the working folder of the whole process
    // under its other threads. Absolute entry paths are refused by place_entry instead.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    return writer;
}

}  // namespace

void extract_update_archive(std::string_view archive, const fs::path& destination) {
    // The writer refuses links anywhere in the paths it writes, the folder's own included, so
    // the folder is named by its real path (the system's temporary folder may be a link).
    const auto root = fs::canonical(destination);
    auto reader = open_gzip_tar(archive);
    auto writer = open_disk_writer();
    int unpacked = 0;
    std::string top_folder;
    for (;;) {
        archive_entry* entry = nullptr;
        const int read = archive_read_next_header(reader.get(), &entry);
        if (read == ARCHIVE_EOF) {
            break;
        }
        if (read < ARCHIVE_WARN) {
            fail(reader.get());
        }
        if (!place_entry(entry, root, top_folder)) {
            continue;
        }
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            fail(writer.get());
        }
        copy_data(reader.get(), writer.get());
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            fail(writer.get());
        }
        ++unpacked;
    }
    if (unpacked == 0) {
        refuse("The update archive holds no files");
    }
    // Before the writer closes, when it gives folders their own permissions: until then every
    // folder can be walked.
    refuse_links_leading_outside(root);
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        fail(writer.get());
    }
}

}  // namespace host
