#pragma once

#include <filesystem>

namespace host {

// One running instance per data folder: an advisory lock (flock) on the data folder itself,
// opened as a directory, held for the life of the object and released when it goes or the
// process ends. A lock file could be deleted or replaced while the game runs, letting a second
// instance in; the folder cannot go while it holds files the game wrote. Two instances on one
// folder would each write their whole save at exit, the last one silently undoing the other's
// changes.
class instance_lock {
public:
    // Creates the folder when missing and tries to take the lock without waiting. Throws
    // std::system_error when the folder cannot be made, opened or locked at all.
    explicit instance_lock(const std::filesystem::path& data_folder);
    ~instance_lock();
    instance_lock(const instance_lock&) = delete;
    instance_lock& operator=(const instance_lock&) = delete;

    // False when another instance holds the lock.
    bool held() const { return held_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    int descriptor_ = -1;
    bool held_ = false;
};

}  // namespace host
