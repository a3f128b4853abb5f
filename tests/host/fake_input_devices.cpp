/*
 * Builds a device tree in a temporary folder, with a capability file to describe a device and a
 * FIFO to carry its events. A test adds a device, lets the reader open it, then connects, sends
 * and perhaps unplugs. The map of writers holds the open writing ends between connect and unplug.
 */
#include "tests/host/fake_input_devices.hpp"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace host {

fake_input_devices::fake_input_devices() {
    std::filesystem::create_directories(devices());
    std::filesystem::create_directories(classes());
}

fake_input_devices::~fake_input_devices() {
    // Unplugged devices have left the map, so no descriptor is closed twice.
    for (const auto& [name, writer] : writers) {
        ::close(writer);
    }
}

// Masks as a 64-bit kernel writes them: the highest word first, leading zero words left out.
void fake_input_devices::add_keyboard(const std::string& name) {
    // Esc (1) to F5 (63): letters, digits and modifiers.
    add(name, "0 fffffffffffffffe");
}

// Five words of 64 bits put the first at bit 256. 0x70000 sets its bits 16 to 18, giving 272 to
// 274, which is 0x110 to 0x112.
void fake_input_devices::add_mouse(const std::string& name) {
    // BTN_LEFT, BTN_RIGHT, BTN_MIDDLE (0x110-0x112).
    add(name, "70000 0 0 0 0");
}

void fake_input_devices::add(const std::string& name, const std::string& key_mask) {
    const std::filesystem::path capabilities = classes() / name / "device" / "capabilities";
    std::filesystem::create_directories(capabilities);
    // Written before the FIFO is made, so a reader that finds the node can already read its
    // capabilities.
    write_text(capabilities / "key", key_mask + "\n");
    if (::mkfifo((devices() / name).c_str(), 0600) != 0) {
        throw std::runtime_error("mkfifo failed");
    }
}

void fake_input_devices::connect(const std::string& name) {
    // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody reads it, instead of
    // hanging the test.
    const int writer = ::open((devices() / name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) {
        throw std::runtime_error("no reader has opened " + name);
    }
    writers[name] = writer;
}

void fake_input_devices::send(const std::string& name, int type, int code, int value) {
    std::array<input_event, 2> events{};
    events[0].type = static_cast<__u16>(type);
    events[0].code = static_cast<__u16>(code);
    events[0].value = value;
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    // Both records go out in one small write, which a pipe takes whole or not at all.
    if (::write(writers.at(name), events.data(), sizeof(events)) !=
        static_cast<ssize_t>(sizeof(events))) {
        throw std::runtime_error("write to " + name + " failed");
    }
}

void fake_input_devices::unplug(const std::string& name) {
    ::close(writers.at(name));
    writers.erase(name);
    std::filesystem::remove(devices() / name);
}

}  // namespace host
