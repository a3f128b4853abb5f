#pragma once

#include <string_view>

namespace host {

// The host's log on standard error. Debug lines appear only when KORVAN_LOG=debug is in the
// environment; the rest always.
class logger {
public:
    static void error(std::string_view line);
    static void info(std::string_view line);
    static void debug(std::string_view line);
    static bool debug_enabled();
};

}  // namespace host
