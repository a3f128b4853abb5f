#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Breaks text into lines no wider than `maxWidth`: words are cut at spaces; a word that would
// make the line wider starts a new line; spaces at the end of a line and at the start of a
// wrapped line are dropped; a word wider than `maxWidth` stands alone, unbroken.
std::vector<std::string> wrapWords(std::string_view text, double maxWidth,
                                   const std::function<double(std::string_view)>& measure);

}  // namespace engine
