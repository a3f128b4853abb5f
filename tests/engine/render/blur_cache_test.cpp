#include "engine/render/blur_cache.hpp"

#include <gtest/gtest.h>

#include "engine/scene/shape.hpp"

namespace engine {
namespace {

struct Picture {
    int made = 0;
};

class BlurCacheTest : public ::testing::Test {
protected:
    Shape first;
    Shape second;
    BlurCache<Picture> cache;
};

TEST_F(BlurCacheTest, AGroupDrawnInEveryFrameKeepsItsPicture) {
    cache.use(first).made = 1;
    for (int frame = 0; frame < 3; ++frame) {
        cache.endFrame();
        EXPECT_EQ(cache.use(first).made, 1);
    }
    EXPECT_EQ(cache.size(), 1U);
    EXPECT_EQ(&cache.use(first), cache.find(first));
}

TEST_F(BlurCacheTest, APictureNeitherUsedNorKeptInAFrameIsFreedAndMadeAnewWhenNext) {
    cache.use(first).made = 1;
    cache.use(second).made = 2;
    cache.endFrame();
    // The next frame draws only the first; the second is gone after it.
    cache.use(first);
    cache.endFrame();
    EXPECT_EQ(cache.find(second), nullptr);
    EXPECT_EQ(cache.size(), 1U);
    EXPECT_EQ(cache.use(second).made, 0);
}

TEST_F(BlurCacheTest, AKeptPictureOutlivesAFrameThatDoesNotDrawIt) {
    cache.use(first).made = 1;
    cache.endFrame();
    cache.keep(first);
    // Keeping a group that has no picture makes none.
    cache.keep(second);
    cache.endFrame();
    ASSERT_NE(cache.find(first), nullptr);
    EXPECT_EQ(cache.find(first)->made, 1);
    EXPECT_EQ(cache.find(second), nullptr);
    // Kept once only: a frame without it frees it.
    cache.endFrame();
    EXPECT_EQ(cache.find(first), nullptr);
}

}  // namespace
}  // namespace engine
