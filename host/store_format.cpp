#include "host/store_format.hpp"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace host {

namespace {

using nlohmann::json;

constexpr std::size_t INDENT = 2;

std::string json_text(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Whole doubles print as integers, without ".0"; beyond 64 bits they keep the shortest double
// form.
std::string scalar_text(const json& value) {
    if (value.is_number_float()) {
        const double number = value.get<double>();
        constexpr double LIMIT = 9223372036854775808.0;  // 2^63
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < LIMIT) {
            return std::to_string(static_cast<std::int64_t>(number));
        }
    }
    return json_text(value);
}

// An array or object whose elements are being written; `next` is the first one not yet written.
struct open_container {
    const json* container;
    json::const_iterator next;
};

}  // namespace

std::string format_store_file(const json& content) {
    std::string text;
    std::vector<open_container> open;
    const auto write_value = [&text, &open](const json& value) {
        if (!value.is_structured()) {
            text += scalar_text(value);
        } else if (value.empty()) {
            text += value.is_object() ? "{}" : "[]";
        } else {
            text += value.is_object() ? '{' : '[';
            open.push_back({&value, value.cbegin()});
        }
    };
    write_value(content);
    while (!open.empty()) {
        open_container& innermost = open.back();
        const std::size_t depth = open.size();
        if (innermost.next == innermost.container->cend()) {
            text += '\n';
            text.append((depth - 1) * INDENT, ' ');
            text += innermost.container->is_object() ? '}' : ']';
            open.pop_back();
            continue;
        }
        text += innermost.next == innermost.container->cbegin() ? "\n" : ",\n";
        text.append(depth * INDENT, ' ');
        const json::const_iterator element = innermost.next++;
        if (innermost.container->is_object()) {
            // nlohmann's objects are ordered maps, so keys come out sorted by byte.
            text += json_text(element.key());
            text += ": ";
        }
        write_value(*element);  // may open a container, after which `innermost` is stale
    }
    return text;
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
