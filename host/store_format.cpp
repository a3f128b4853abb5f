#include "host/store_format.hpp"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace host {

namespace {

using nlohmann::json;

constexpr int INDENT = 2;

// Whole doubles become integers, so that 100.0 is written 100; beyond 64 bits they stay doubles
// and keep the shortest double form.
void make_whole_numbers_integers(json& value) {
    if (value.is_structured()) {
        for (json& element : value) {
            make_whole_numbers_integers(element);
        }
        return;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        constexpr double LIMIT = 9223372036854775808.0;  // 2^63
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < LIMIT) {
            value = static_cast<std::int64_t>(number);
        }
    }
}

}  // namespace

std::string format_store_file(const json& content) {
    json written = content;
    make_whole_numbers_integers(written);
    // nlohmann's objects are ordered maps, so keys come out sorted by byte.
    return written.dump(INDENT, ' ', false, json::error_handler_t::replace);
}

json parse_store_file(std::string_view text) {
    // Containers nested too deep are discarded as they open, and so is everything after them,
    // so a hostile file costs no more memory than its own size.
    bool too_deep = false;
    const auto bound_depth = [&too_deep](int depth, json::parse_event_t event, json&) {
        const bool opens =
            event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (opens && depth >= MAX_STORE_FILE_DEPTH) {
            too_deep = true;
        }
        return !too_deep;
    };
    json content;
    try {
        content = json::parse(text, bound_depth);
    } catch (const json::parse_error& error) {
        throw std::runtime_error("it is not JSON (error at byte " + std::to_string(error.byte) +
                                 ")");
    } catch (const json::exception&) {
        throw std::runtime_error("it is not JSON");
    }
    if (too_deep) {
        throw std::runtime_error("it is nested deeper than " +
                                 std::to_string(MAX_STORE_FILE_DEPTH) + " levels");
    }
    if (!content.is_object()) {
        throw std::runtime_error("it is not a JSON object");
    }
    return content;
}

}  // namespace host
