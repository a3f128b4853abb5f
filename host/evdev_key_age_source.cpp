/*
 * Tracks when keys were last used by reading the input devices directly, without blocking. The
 * constructor watches the device folder and opens the keyboards already there. After that,
 * take_pending_events opens new ones, polls the open descriptors and hands key activity to
 * `times`. ages only computes from what is stored there, so events still waiting in the kernel do
 * not count until take_pending_events has run. The descriptors in `open_keyboards` are owned here
 * and closed when a device goes away or in the destructor.
 */
#include "host/evdev_key_age_source.hpp"

#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <fstream>
#include <vector>

namespace host {

namespace {

// The letter keys, by their kernel codes: a device that has them all is a keyboard.
constexpr std::array<int, 26> LETTER_KEYS{
    KEY_Q, KEY_W, KEY_E, KEY_R, KEY_T, KEY_Y, KEY_U, KEY_I, KEY_O, KEY_P, KEY_A, KEY_S, KEY_D,
    KEY_F, KEY_G, KEY_H, KEY_J, KEY_K, KEY_L, KEY_Z, KEY_X, KEY_C, KEY_V, KEY_B, KEY_N, KEY_M};

bool is_event_node(const std::string& name) {
    return name.rfind("event", 0) == 0;
}

// The kernel writes a capability mask as hexadecimal words of its `long`, the most significant
// first; returns whether bit `code` is set.
bool has_bit(const std::vector<unsigned long>& words_low_first, int code) {
    // With 64-bit words, code 70 is bit 6 of word 1. A code beyond the last word counts as unset,
    // so a short or empty mask is fine.
    constexpr int BITS = static_cast<int>(sizeof(unsigned long) * CHAR_BIT);
    const auto word = static_cast<std::size_t>(code / BITS);
    return word < words_low_first.size() && ((words_low_first[word] >> (code % BITS)) & 1UL) != 0;
}

// A missing file or a word that is not hexadecimal gives an empty mask, which is_keyboard then
// rejects.
std::vector<unsigned long> read_mask(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<unsigned long> words;
    std::string word;
    // A few hundred characters at most: a key mask has 12 words of 16 digits.
    while (words.size() < 64 && in >> word) {
        try {
            words.push_back(std::stoul(word, nullptr, 16));
        } catch (const std::exception&) {
            return {};
        }
    }
    // Reversed so that index 0 holds the lowest codes: "3 ffff" becomes {0xffff, 3}, the order
    // has_bit expects.
    return {words.rbegin(), words.rend()};
}

}  // namespace

evdev_key_age_source::evdev_key_age_source(std::filesystem::path device_folder,
                                           std::filesystem::path class_folder)
    : devices(std::move(device_folder)), classes(std::move(class_folder)) {
    // Watched before the first look, so that nothing plugged in between is missed.
    folder_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // IN_ATTRIB reports permission changes, which gives a node that could not be opened when it
    // was created another try.
    if (folder_watch >= 0 && ::inotify_add_watch(folder_watch, devices.c_str(),
                                                 IN_CREATE | IN_ATTRIB | IN_MOVED_TO) < 0) {
        ::close(folder_watch);
        // -1 marks that there is no watch: take_folder_changes then returns at once, and the
        // keyboards found below still work.
        folder_watch = -1;
    }
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(devices, error)) {
        if (!open_if_keyboard(entry.path().filename().string())) {
            ++unreadable;
        }
    }
}

evdev_key_age_source::~evdev_key_age_source() {
    for (const auto& [name, descriptor] : open_keyboards) {
        ::close(descriptor);
    }
    if (folder_watch >= 0) {
        ::close(folder_watch);
    }
}

bool evdev_key_age_source::is_keyboard(const std::string& name) const {
    const std::vector<unsigned long> keys =
        read_mask(classes / name / "device" / "capabilities" / "key");
    for (const int code : LETTER_KEYS) {
        if (!has_bit(keys, code)) {
            return false;
        }
    }
    return true;
}

bool evdev_key_age_source::open_if_keyboard(const std::string& name) {
    // True also covers names that need no opening. The check for an open one matters because a
    // single device can cause several folder changes, and a second descriptor would be lost when
    // emplace finds the name taken.
    if (!is_event_node(name) || open_keyboards.count(name) != 0 || !is_keyboard(name)) {
        return true;
    }
    const int descriptor = ::open((devices / name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // Only a refused permission counts as unreadable; a device that vanished before the open,
        // for example, does not.
        return errno != EACCES && errno != EPERM;
    }
    open_keyboards.emplace(name, descriptor);
    return true;
}

key_ages evdev_key_age_source::ages() {
    return times.ages(key_event_times::now_ns());
}

void evdev_key_age_source::take_pending_events() {
    take_folder_changes();
    std::vector<pollfd> watched;
    watched.reserve(open_keyboards.size());
    for (const auto& [name, descriptor] : open_keyboards) {
        watched.push_back({descriptor, POLLIN, 0});
    }
    // The zero timeout makes poll return at once.
    if (watched.empty() || ::poll(watched.data(), watched.size(), 0) <= 0) {
        return;
    }
    // Events get the time they are read, not the kernel's own stamp, so the ages are only as fine
    // as the calls are frequent.
    const std::int64_t now = key_event_times::now_ns();
    for (const pollfd& keyboard : watched) {
        // A hang-up that comes with readable data is left to read_keyboard, so the last events are
        // still taken before the device is dropped.
        bool gone = (keyboard.revents & (POLLERR | POLLNVAL)) != 0;
        if ((keyboard.revents & POLLIN) != 0) {
            read_keyboard(keyboard.fd, now, gone);
        } else if ((keyboard.revents & POLLHUP) != 0) {
            gone = true;
        }
        if (gone) {
            // `watched` is a separate list, so erasing from the map does not disturb the outer
            // loop. The break is needed because the erased iterator is no longer valid.
            for (auto it = open_keyboards.begin(); it != open_keyboards.end(); ++it) {
                if (it->second == keyboard.fd) {
                    ::close(it->second);
                    open_keyboards.erase(it);
                    break;
                }
            }
        }
    }
}

void evdev_key_age_source::read_keyboard(int descriptor, std::int64_t now, bool& gone) {
    std::array<input_event, 64> events{};
    for (;;) {
        const ssize_t got = ::read(descriptor, events.data(), sizeof(events));
        if (got < 0) {
            // ENODEV: unplugged. EAGAIN: all read.
            gone = gone || (errno != EAGAIN && errno != EINTR);
            return;
        }
        if (got == 0) {
            gone = true;
            return;
        }
        const auto count = static_cast<std::size_t>(got) / sizeof(input_event);
        for (std::size_t i = 0; i < count; ++i) {
            // Keyboard keys only (buttons of a built-in pointer come from BTN_MISC up); the
            // code tells that and nothing more is read from it.
            if (events[i].type != EV_KEY || events[i].code >= BTN_MISC) {
                continue;
            }
            // 0 is a release; 1 (press) and 2 (repeat) both count as a press.
            if (events[i].value == 0) {
                times.release(now);
            } else {
                times.press(now);
            }
        }
        // A short read means the queue was emptied, which saves a further read; a full buffer of
        // 64 events goes round again.
        if (static_cast<std::size_t>(got) < sizeof(events)) {
            return;
        }
    }
}

void evdev_key_age_source::take_folder_changes() {
    if (folder_watch < 0) {
        return;
    }
    // The bytes are read as inotify_event records, so the buffer needs that type's alignment.
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(folder_watch, buffer.data(), buffer.size());
        if (got <= 0) {
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* change = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            // A change without a name concerns the folder itself, not a device in it.
            if (change->len > 0) {
                // udev makes the node first and gives it its group a moment later.
                open_if_keyboard(change->name);
            }
            // Records vary in length: `len` counts the name with its padding, so this lands on the
            // next header.
            at += static_cast<ssize_t>(sizeof(inotify_event) + change->len);
        }
    }
}

}  // namespace host
