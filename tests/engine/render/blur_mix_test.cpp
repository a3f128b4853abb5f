#include "engine/render/blur_mix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/blur.hpp"

namespace engine {
namespace {

constexpr int W = 48;
constexpr int H = 40;
constexpr int STRIDE = W * 4;
const PixelArea PICTURE{0, 0, W, H};
const BlurFilter FILTER{3, 2};

using Pixels = std::vector<std::uint8_t>;

// A premultiplied picture, clear but for a box of one colour at `opacity`.
Pixels boxPicture(const PixelArea& box, std::uint32_t rgb, double opacity) {
    Pixels pixels(std::size_t(STRIDE) * H, 0);
    const auto channel = [&](int shift) {
        return std::uint8_t(std::lround(((rgb >> shift) & 0xFF) * opacity));
    };
    for (int y = box.y; y < box.bottom(); ++y) {
        for (int x = box.x; x < box.right(); ++x) {
            std::uint8_t* p = pixels.data() + y * STRIDE + x * 4;
            p[0] = channel(0);
            p[1] = channel(8);
            p[2] = channel(16);
            p[3] = std::uint8_t(std::lround(255 * opacity));
        }
    }
    return pixels;
}

Pixels sum(const Pixels& a, const Pixels& b) {
    Pixels both(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        both[i] = std::uint8_t(std::min(255, a[i] + b[i]));
    }
    return both;
}

Pixels blurredInPlace(Pixels pixels) {
    Blur blur;
    blur.apply(pixels.data(), W, H, STRIDE, FILTER);
    return pixels;
}

BlurredPart part(Blur& blur, const Pixels& pixels) {
    BlurredPart made;
    made.make(blur, pixels.data(), STRIDE, FILTER, PICTURE, PICTURE);
    return made;
}

int largestDifference(const Pixels& a, const Pixels& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    }
    return largest;
}

const PixelArea LEFT_BOX{6, 8, 10, 12};
const PixelArea RIGHT_BOX{30, 14, 9, 16};

// The blur is linear: the parts' blurred pictures summed by their opacities are the blur of
// the parts drawn together at those opacities, but for a level of rounding.
TEST(BlurMixTest, WeightedPartsSumToTheBlurOfThePartsDrawnTogether) {
    const Pixels left = boxPicture(LEFT_BOX, 0xFF8040, 1);
    const Pixels right = boxPicture(RIGHT_BOX, 0x20C0FF, 1);
    Blur blur;
    const BlurredPart leftPart = part(blur, left);
    const BlurredPart rightPart = part(blur, right);
    for (const auto& [leftWeight, rightWeight] :
         std::vector<std::pair<double, double>>{{1, 1}, {1, 0}, {0.5, 0.25}, {0.2, 1}}) {
        SCOPED_TRACE(testing::Message() << leftWeight << " and " << rightWeight);
        const Pixels expected = blurredInPlace(sum(boxPicture(LEFT_BOX, 0xFF8040, leftWeight),
                                                   boxPicture(RIGHT_BOX, 0x20C0FF, rightWeight)));
        Pixels mixed(std::size_t(STRIDE) * H, 0x55);
        const BlurMix::Weighted parts[] = {{&leftPart, leftWeight}, {&rightPart, rightWeight}};
        BlurMix().combine(mixed.data(), STRIDE, PICTURE, PICTURE, parts);
        EXPECT_LE(largestDifference(mixed, expected), 2);
    }
}

// Only the wanted pixels are written: those no part reaches are cleared, the others outside
// are left as they were, and a wanted area reaching past the picture is cut to it.
TEST(BlurMixTest, WritesTheWantedPixelsAloneAndClearsThoseNoPartReaches) {
    Blur blur;
    // The left box's part covers only the picture's top-left, where its blur lands.
    const Pixels left = boxPicture(LEFT_BOX, 0xFFFFFF, 1);
    BlurredPart leftPart;
    const PixelArea partArea{0, 0, 24, 30};
    leftPart.make(blur, left.data(), STRIDE, FILTER, partArea, partArea);
    const PixelArea wanted{20, 10, 40, 40};
    Pixels mixed(std::size_t(STRIDE) * H, 0x55);
    const BlurMix::Weighted parts[] = {{&leftPart, 1}};
    BlurMix().combine(mixed.data(), STRIDE, PICTURE, wanted, parts);
    const PixelArea written = wanted.intersected(PICTURE);
    // The blur of the left box reaches 2 × 3 pixels past it.
    const PixelArea reached{LEFT_BOX.x - 6, LEFT_BOX.y - 6, LEFT_BOX.width + 12,
                            LEFT_BOX.height + 12};
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const std::uint8_t alpha = mixed[y * STRIDE + x * 4 + 3];
            if (!written.intersects({x, y, 1, 1})) {
                EXPECT_EQ(alpha, 0x55) << x << ", " << y;
            } else if (!reached.intersects({x, y, 1, 1})) {
                EXPECT_EQ(alpha, 0) << x << ", " << y;
            }
        }
    }
    // Some of the blur lands in the wanted area.
    EXPECT_GT(mixed[14 * STRIDE + 20 * 4 + 3], 0);
}

TEST(BlurMixTest, APartOfNoWeightAddsNothing) {
    Blur blur;
    const BlurredPart leftPart = part(blur, boxPicture(LEFT_BOX, 0xFF8040, 1));
    const BlurredPart rightPart = part(blur, boxPicture(RIGHT_BOX, 0x20C0FF, 1));
    Pixels alone(std::size_t(STRIDE) * H, 0);
    Pixels withNothing(std::size_t(STRIDE) * H, 0);
    const BlurMix::Weighted one[] = {{&leftPart, 0.7}};
    const BlurMix::Weighted two[] = {{&leftPart, 0.7}, {&rightPart, 0}};
    BlurMix mix;
    mix.combine(alone.data(), STRIDE, PICTURE, PICTURE, one);
    mix.combine(withNothing.data(), STRIDE, PICTURE, PICTURE, two);
    EXPECT_EQ(alone, withNothing);
}

}  // namespace
}  // namespace engine
