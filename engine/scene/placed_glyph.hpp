#pragma once

namespace engine {

// A glyph of a font at a place: its index in the font and its origin.
struct PlacedGlyph {
    unsigned long index;
    double x;
    double y;
    bool operator==(const PlacedGlyph&) const = default;
};

}  // namespace engine
