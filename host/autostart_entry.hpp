#pragma once

#include <filesystem>
#include <string>

namespace host {

// The Exec value of a desktop entry that starts `program` without arguments: the path quoted
// whole, with '"', '`', '$' and '\' escaped inside the quotes, '%' doubled so that it is no
// field code, and then every backslash doubled again as a string value requires. Throws
// std::invalid_argument for a path that is not UTF-8 or holds a control character, which an
// entry cannot carry.
std::string desktop_exec_value(const std::filesystem::path& program);

// The autostart entry that starts `program` with the user's session.
std::string autostart_entry_text(const std::filesystem::path& program);

// $XDG_CONFIG_HOME/autostart/com.korvan.app.desktop, ~/.config/... when it is unset or not
// absolute.
std::filesystem::path autostart_entry_path();

enum class autostart_change { added, updated, unchanged, removed, absent };

// Writes the entry (atomically) or removes it. Writing an entry that already holds the same
// text, or removing one that is not there, changes nothing. Throws std::exception on failure.
autostart_change set_autostart(bool on, const std::filesystem::path& entry,
                               const std::filesystem::path& program);

// One line for the user saying what `change` did to `entry`.
std::string describe_autostart_change(autostart_change change, const std::filesystem::path& entry);

}  // namespace host
