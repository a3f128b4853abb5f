#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// How a text is set: a CSS-style family list, the size in pixels (one em), the colour
// 0xRRGGBB, the weight, and the width at which words wrap onto a new line. Without a family the
// system's monospace face is used; the game names the faces it registers.
struct TextStyle {
    std::string fontFamily = "monospace";
    double fontSize = 8;
    std::uint32_t fill = 0xFFFFFF;
    bool bold = false;
    std::optional<double> wordWrapWidth = std::nullopt;
};

}  // namespace engine
