#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace host {

// The deepest nesting of arrays and objects a save file may hold, the file's own object
// included. Real saves hold two levels; the bound keeps a hostile file from costing more than
// a log line.
constexpr int MAX_STORE_FILE_DEPTH = 64;

// The save file's text: two-space pretty printing, "[]" and "{}" for empties, object keys
// sorted byte by byte, whole numbers without a fraction (a double 100.0 is written 100), other
// numbers in shortest round-trip form, and no line break after the last "}".
std::string format_store_file(const nlohmann::json& content);

// The members of a save file's text. Throws std::runtime_error when the text is not JSON, is
// nested deeper than MAX_STORE_FILE_DEPTH or is not an object. Parsed without recursion.
nlohmann::json parse_store_file(std::string_view text);

}  // namespace host
