#include "host/store_format.hpp"

#include <cmath>
#include <cstdint>

namespace host {

namespace {

// Whole doubles become integers so that they print without ".0"; beyond 64 bits they keep
// the shortest double form.
nlohmann::json whole_numbers_as_integers(const nlohmann::json& value) {
    if (value.is_number_float()) {
        const double number = value.get<double>();
        constexpr double LIMIT = 9223372036854775808.0;  // 2^63
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < LIMIT) {
            return static_cast<std::int64_t>(number);
        }
        return value;
    }
    if (value.is_structured()) {
        nlohmann::json copy = value;
        for (auto& member : copy) {
            member = whole_numbers_as_integers(member);
        }
        return copy;
    }
    return value;
}

}  // namespace

std::string format_store_file(const nlohmann::json& content) {
    // nlohmann's objects are ordered maps, so keys come out sorted by byte at every level.
    return whole_numbers_as_integers(content).dump(2, ' ', false,
                                                   nlohmann::json::error_handler_t::replace);
}

}  // namespace host
