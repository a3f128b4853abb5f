/*
 * Reads the font file into memory and hands its bytes to the shared FontLibrary. The environment
 * variable takes precedence over the path built in at compile time.
 */
#include "tests/engine/scene/pixel_font.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/scene/font_library.hpp"

namespace engine::testing {

void registerPixelFont() {
    // The static runs the lambda on the first call only; later calls just assert the stored result
    // again, so a failed load is not retried.
    static const bool registered = [] {
        const char* source = std::getenv("KORVAN_SOURCE_DIR");
        const std::string path = std::string(source != nullptr ? source : KORVAN_SOURCE_TREE) +
                                 "/assets/fonts/PressStart2P.woff2";
        std::ifstream in(path, std::ios::binary);
        std::vector<char> raw((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::byte> bytes(raw.size());
        std::transform(raw.begin(), raw.end(), bytes.begin(), [](char c) { return std::byte(c); });
        return FontLibrary::shared().registerFace("Press Start 2P", std::move(bytes));
    }();
    ASSERT_TRUE(registered) << "cannot open the pixel font";
}

}  // namespace engine::testing
