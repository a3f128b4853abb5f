#pragma once

#include <filesystem>

namespace host {

// One running instance per data folder: an advisory lock (flock) on "korvan.lock" in the
// folder, held for the life of the object and released when it goes or the process ends. Two
// instances on one folder would each write their whole save at exit, the last one silently
// undoing the other's changes.
class instance_lock {
public:
    // Creates the folder and the lock file when missing and tries to take the lock without
    // waiting. Throws std::system_error when the file cannot be opened or locked at all.
    explicit instance_lock(const std::filesystem::path& data_folder);
    ~instance_lock();
    instance_lock(const instance_lock&) = delete;
    instance_lock& operator=(const instance_lock&) = delete;

    // False when another instance holds the lock.
    bool held() const { return held_; }
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    int descriptor_ = -1;
    bool held_ = false;
};

}  // namespace host
