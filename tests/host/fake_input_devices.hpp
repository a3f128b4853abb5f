#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/host/temp_folder.hpp"

namespace host {

// A stand-in for /dev/input and the kernel's /sys/class/input: each device is a FIFO that
// carries input_event records, described by a capability file as the kernel writes it.
class fake_input_devices {
public:
    fake_input_devices();
    ~fake_input_devices();
    fake_input_devices(const fake_input_devices&) = delete;
    fake_input_devices& operator=(const fake_input_devices&) = delete;

    std::filesystem::path devices() const { return folder.path() / "dev"; }
    std::filesystem::path classes() const { return folder.path() / "sys"; }

    // A device with every key of a keyboard, or with a mouse's buttons only.
    void add_keyboard(const std::string& name);
    void add_mouse(const std::string& name);
    // Opens the writing end; the reader must have opened the FIFO already.
    void connect(const std::string& name);
    // Sends one event followed by a report marker, as the kernel does.
    void send(const std::string& name, int type, int code, int value);
    // Closes the writing end and removes the node, as unplugging does.
    void unplug(const std::string& name);

private:
    void add(const std::string& name, const std::string& key_mask);

    temp_folder folder;
    std::map<std::string, int> writers;
};

}  // namespace host
