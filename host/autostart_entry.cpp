/*
 * Builds the desktop entry that starts a program with the session, and writes or removes it.
 * set_autostart compares the wanted text with the file on disk and writes only on a difference;
 * its result can go to describe_autostart_change for the user's message. The program's path is
 * checked as UTF-8 first and then escaped in two passes, whose order matters.
 */
#include "host/autostart_entry.hpp"

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "host/app_paths.hpp"
#include "host/atomic_file.hpp"

namespace host {

namespace {

// Far above the few hundred bytes of an entry; anything larger is not ours to compare.
constexpr std::size_t MAX_ENTRY_SIZE = 64 * 1024;

// The length of the UTF-8 sequence that `lead` starts, 0 when it starts none.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    // Lead bytes above 0xF4 would encode values past U+10FFFF, the end of Unicode.
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Well-formed UTF-8 without control characters. Overlong forms and surrogates are let through:
// the system's own paths never hold them, and the entry's reader decides about them.
bool is_printable_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = sequence_length(lead);
        // The length test refuses a sequence cut off by the end of the text and keeps the loop
        // below within bounds.
        if (length == 0 || at + length > text.size() || lead < 0x20 || lead == 0x7F) {
            return false;
        }
        for (std::size_t next = at + 1; next < at + length; ++next) {
            if ((static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

std::filesystem::path config_home() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty value is not absolute, so it falls back to the default like an unset one.
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        return xdg;
    }
    return home_dir() / ".config";
}

}  // namespace

std::string desktop_exec_value(const std::filesystem::path& program) {
    const std::string path = program.string();
    if (!is_printable_utf8(path)) {
        throw std::invalid_argument("a desktop entry cannot name " + path +
                                    ": it holds a control character or is not UTF-8");
    }
    // The first pass escapes for the quoted argument, the second for the string value. A path /a$b
    // becomes "/a\$b" and then "/a\\$b"; a single backslash in the path ends up as four, and 50%
    // becomes 50%%.
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        } else if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (const char c : quoted) {
        value += c;
        if (c == '\\') {
            value += '\\';
        }
    }
    return value;
}

std::string autostart_entry_text(const std::filesystem::path& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Korvan\n"
           "Comment=An idle game whose heroine walks while you type\n"
           "Exec=" +
           desktop_exec_value(program) +
           "\n"
           "Icon=com.korvan.app\n"
           "Terminal=false\n"
           "Categories=Game;\n";
}

std::filesystem::path autostart_entry_path() {
    return config_home() / "autostart" / (std::string(BUNDLE_IDENTIFIER) + ".desktop");
}

autostart_change set_autostart(bool on, const std::filesystem::path& entry,
                               const std::filesystem::path& program) {
    if (!on) {
        // remove returns false when nothing was there and throws on other failures. It deletes a
        // symbolic link itself, whereas the write below replaces the file behind the link.
        return std::filesystem::remove(entry) ? autostart_change::removed
                                              : autostart_change::absent;
    }
    const std::string text = autostart_entry_text(program);
    // This throws for a folder, an unreadable file or one above the size limit, so such an entry
    // is not overwritten.
    const std::optional<std::string> present = read_regular_file(entry, MAX_ENTRY_SIZE);
    // A missing file gives an empty optional, which never equals the text, so the entry gets
    // written.
    if (present == text) {
        return autostart_change::unchanged;
    }
    write_file_atomically(entry, text);
    return present ? autostart_change::updated : autostart_change::added;
}

std::string describe_autostart_change(autostart_change change, const std::filesystem::path& entry) {
    const std::string where = entry.string();
    switch (change) {
        case autostart_change::added:
            return "Korvan now starts with your session: wrote " + where;
        case autostart_change::updated:
            return "Korvan now starts with your session: rewrote " + where;
        case autostart_change::unchanged:
            return "Korvan already starts with your session: " + where;
        case autostart_change::removed:
            return "Korvan no longer starts with your session: removed " + where;
        case autostart_change::absent:
            return "Korvan does not start with your session: there is no " + where;
    }
    // Reached only for a value outside the enumerators.
    return where;
}

}  // namespace host
