/*
 * Writes whole lines to standard error from whichever thread calls, one at a time under a shared
 * lock.
 */
#include "host/logger.hpp"

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

namespace host {

namespace {

std::mutex& output_lock() {
    // Built on first use, so logging works even during static initialization.
    static std::mutex lock;
    return lock;
}

void write(std::string_view level, std::string_view line) {
    std::scoped_lock guard(output_lock());
    std::cerr << "[korvan " << level << "] " << line << '\n' << std::flush;
}

}  // namespace

bool logger::debug_enabled() {
    // Read once, on the first call; later changes to the environment have no effect.
    static const bool enabled = [] {
        const char* setting = std::getenv("KORVAN_LOG");
        return setting != nullptr && std::string_view(setting) == "debug";
    }();
    return enabled;
}

void logger::error(std::string_view line) {
    write("error", line);
}

void logger::info(std::string_view line) {
    write("info", line);
}

void logger::debug(std::string_view line) {
    if (debug_enabled()) {
        write("debug", line);
    }
}

}  // namespace host
