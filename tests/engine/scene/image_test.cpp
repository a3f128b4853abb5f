#include "engine/scene/image.hpp"

#include <gtest/gtest.h>

#include "tests/engine/scene/png_fixture.hpp"

namespace engine {
namespace {

TEST(ImageTest, DecodesSizeOfAPng) {
    const auto png = testing::makePng(7, 3, [](int, int) { return 0xFF112233u; });
    const Image::Decoded decoded = Image::decodePng(png);
    ASSERT_TRUE(decoded.image) << decoded.error;
    EXPECT_EQ(decoded.image->width(), 7);
    EXPECT_EQ(decoded.image->height(), 3);
    EXPECT_TRUE(decoded.error.empty());
}

TEST(ImageTest, MissingOrBrokenDataIsAnErrorValue) {
    const auto png = testing::makePng(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    const std::vector<std::byte> truncated(png.begin(), png.begin() + png.size() / 2);
    const std::vector<std::byte> garbage(64, std::byte{0x42});
    for (const auto& bytes : {std::vector<std::byte>{}, truncated, garbage}) {
        const Image::Decoded decoded = Image::decodePng(bytes);
        EXPECT_FALSE(decoded.image);
        EXPECT_FALSE(decoded.error.empty());
    }
}

}  // namespace
}  // namespace engine
