#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/host/temp_folder.hpp"

namespace host {

// Every file and folder below `root` with its content and permission bits.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> tree;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::recursive_directory_iterator(root)) {
        const auto mode = static_cast<unsigned>(entry.symlink_status().permissions());
        tree[std::filesystem::relative(entry.path(), root).string()] =
            std::to_string(mode) + (entry.is_regular_file() ? ":" + read_text(entry.path()) : "/");
    }
    return tree;
}

// The names in `folder`, not below it.
inline std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

}  // namespace host
