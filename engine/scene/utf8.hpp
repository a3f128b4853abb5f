#pragma once

#include <string>
#include <string_view>

namespace engine {

// The text with every byte sequence that is not well-formed UTF-8, and every noncharacter
// (U+FDD0 to U+FDEF, U+xFFFE, U+xFFFF), replaced by U+FFFD: one replacement for each lead byte
// and the continuation bytes that could still belong to it. Cairo refuses such text outright
// and keeps the refusal in the font it was measured with, so text is cleaned before it gets
// there.
std::string replaceInvalidUtf8(std::string_view text);

}  // namespace engine
