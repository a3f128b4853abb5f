#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace host {

// The save file's text: two-space pretty printing, "[]" and "{}" for empties, object keys
// sorted byte by byte, whole numbers without a fraction (a double 100.0 is written 100), other
// numbers in shortest round-trip form, and no line break after the last "}".
std::string format_store_file(const nlohmann::json& content);

}  // namespace host
