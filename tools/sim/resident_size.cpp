/*
 * Scans the kernel's status text for this process line by line; a missing file or row, or an
 * unreadable number, gives nullopt.
 */
#include "tools/sim/resident_size.hpp"

#include <fstream>
#include <string>

namespace sim {

std::optional<std::int64_t> residentSizeKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // "VmRSS:     12345 kB"
        if (line.rfind("VmRSS:", 0) == 0) {
            try {
                // stoll skips the padding and stops before the unit.
                return std::stoll(line.substr(6));
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

}  // namespace sim
