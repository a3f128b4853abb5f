#pragma once

#include <filesystem>

namespace host {

// An flock on a folder, opened read-only as a directory, held for the life of the object: marks
// an update folder as in use, or serialises swaps beside one bundle between processes.
class folder_lock {
public:
    enum class wait { yes, no };

    folder_lock(const std::filesystem::path& folder, wait how);
    ~folder_lock();
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;

    // False when the folder could not be opened, or another holder has it and `how` was no.
    bool taken() const { return taken_; }

private:
    int descriptor = -1;
    bool taken_ = false;
};

}  // namespace host
