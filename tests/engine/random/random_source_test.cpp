/*
 * Checks that two sources with one seed agree draw by draw, within range and averaging near a
 * half.
 */
#include "engine/random/random_source.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(RandomSourceTest, SeededDrawsRepeatAndStayInTheHalfOpenUnitRange) {
    RandomSource first(42);
    RandomSource second(42);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        const double draw = first.next();
        ASSERT_EQ(draw, second.next());
        ASSERT_GE(draw, 0.0);
        ASSERT_LT(draw, 1.0);
        sum += draw;
    }
    // The mean of 10000 uniform draws has a standard error near 0.003.
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
    EXPECT_NE(RandomSource(1).next(), RandomSource(2).next());
}

}  // namespace
}  // namespace engine
