#pragma once

#include <cstdint>
#include <optional>

namespace sim {

// The resident size of this process in kB, as the kernel reports it; none where it cannot be
// read.
std::optional<std::int64_t> residentSizeKb();

}  // namespace sim
