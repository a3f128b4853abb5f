#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FontFace;

// The faces text is drawn with: faces registered from bytes (the game's pixel font), and the
// system's faces through fontconfig, which also supplies the generic fallbacks ("monospace",
// "sans-serif").
class FontLibrary {
public:
    // The one library of the process: text nodes measure themselves as soon as they are made.
    static FontLibrary& shared();

    // Opens a font file (TrueType, OpenType or WOFF2) held in memory and registers it as a
    // pixel face under `family`. False when the bytes are not a font.
    bool registerFace(std::string_view family, std::vector<std::byte> bytes);

    // The face for a CSS-style family list such as "Press Start 2P, monospace" or
    // "Arial, sans-serif". A registered face serves a list that it leads (it has no bold
    // weight); other lists go to fontconfig. Never null.
    std::shared_ptr<const FontFace> resolve(std::string_view families, bool bold);

private:
    static std::shared_ptr<const FontFace> matchSystem(std::span<const std::string> families,
                                                       bool bold);

    std::map<std::string, std::shared_ptr<const FontFace>> registered_;  // by lower-case family
    std::map<std::string, std::shared_ptr<const FontFace>> resolved_;
};

}  // namespace engine
