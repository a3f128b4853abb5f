/*
 * Finds the program to start for a restart and starts it. restart_target() recognises a macOS
 * bundle by its folder names and asks bundle_executable_name() for the current program name,
 * falling back to the given path; start_program() then spawns a child that inherits this process's
 * environment.
 */
#include "host/restart.hpp"

#include <plist/plist.h>
#include <spawn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

extern char** environ;

namespace host {

namespace {

struct plist_deleter {
    void operator()(plist_t node) const { plist_free(node); }
};

}  // namespace

std::optional<std::string> bundle_executable_name(const std::filesystem::path& info_plist) {
    std::ifstream file(info_plist, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    const std::string bytes = text.str();
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    // Owns the whole tree on every return path; the item looked up below belongs to the tree and
    // must not be freed separately.
    const std::unique_ptr<void, plist_deleter> owner(root);
    if (root == nullptr || plist_get_node_type(root) != PLIST_DICT) {
        return std::nullopt;
    }
    plist_t name = plist_dict_get_item(root, "CFBundleExecutable");
    if (name == nullptr || plist_get_node_type(name) != PLIST_STRING) {
        return std::nullopt;
    }
    char* value = nullptr;
    // The library allocates this copy, so it is freed here once its text is in a std::string.
    plist_get_string_val(name, &value);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string result(value);
    std::free(value);
    // A name that leaves the MacOS folder is not a bundle executable.
    if (result.empty() || result.find('/') != std::string::npos || result == "..") {
        return std::nullopt;
    }
    return result;
}

// For ".../Contents/MacOS/old" with a property list naming "new", the result is
// ".../Contents/MacOS/new". Whether that file exists is not checked.
std::filesystem::path restart_target(const std::filesystem::path& executable) {
    const std::filesystem::path macos = executable.parent_path();
    const std::filesystem::path contents = macos.parent_path();
    if (macos.filename() == "MacOS" && contents.filename() == "Contents") {
        if (auto name = bundle_executable_name(contents / "Info.plist")) {
            return macos / *name;
        }
    }
    return executable;
}

void start_program(const std::filesystem::path& program,
                   const std::vector<std::string>& arguments) {
    std::string program_name = program.string();
    // posix_spawn wants writable char pointers, so the arguments are copied. The argv entries
    // point into these strings, which must not change before the call.
    std::vector<std::string> words = arguments;
    std::vector<char*> argv{program_name.data()};
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    // The list must end with a null pointer, which is how its length is found.
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn returns the error number itself instead of setting errno, and does not search
    // PATH.
    const int error =
        ::posix_spawn(&child, program_name.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), "cannot start " + program_name);
    }
}

}  // namespace host
