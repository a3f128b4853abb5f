/*
 * Renders the icon afresh at each size rather than scaling one bitmap, so small icons keep their
 * own line widths.
 */
#include "tools/assetgen/icon_theme.hpp"

#include <string>

#include "tools/assetgen/icon_art.hpp"

namespace assetgen {

void IconTheme::write(const std::filesystem::path& root) {
    for (const int size : SIZES) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        IconArt::app(size).writePng(root / "hicolor" / folder / "apps" / "com.korvan.app.png");
    }
}

}  // namespace assetgen
