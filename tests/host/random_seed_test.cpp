/*
 * Feeds requested seeds to the chooser and checks the number it accepts, or its refusal, together
 * with whether it gives a reason to log.
 */
#include "host/random_seed.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {
namespace {

struct SeedCase {
    // Empty when nothing was asked for, which differs from an empty string: that is a request, and
    // it is refused with a reason.
    std::optional<std::string_view> requested;
    std::optional<std::uint64_t> seed;
};

class RandomSeedTest : public ::testing::TestWithParam<SeedCase> {};

TEST_P(RandomSeedTest, OnlyAPlainDecimalNumberInRangeSeedsTheSource) {
    const SeedCase& test_case = GetParam();
    const random_seed chosen = choose_random_seed(test_case.requested);
    // Compares optionals, so a refused request must give no seed at all; a 0 would pass for the
    // valid request "0".
    EXPECT_EQ(chosen.value, test_case.seed);
    // Whatever was asked is answered in the log; nothing asked, nothing logged.
    EXPECT_EQ(chosen.reason.empty(), !test_case.requested);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RandomSeedTest,
    ::testing::Values(SeedCase{std::nullopt, std::nullopt}, SeedCase{"0", 0}, SeedCase{"42", 42},
                      SeedCase{"007", 7}, SeedCase{"18446744073709551615", UINT64_MAX},
                      // One past the largest would wrap round to 0.
                      SeedCase{"18446744073709551616", std::nullopt}, SeedCase{"", std::nullopt},
                      SeedCase{"-1", std::nullopt}, SeedCase{"+1", std::nullopt},
                      SeedCase{" 1", std::nullopt}, SeedCase{"1 ", std::nullopt},
                      SeedCase{"0x10", std::nullopt}, SeedCase{"12abc", std::nullopt},
                      SeedCase{"1.5", std::nullopt}));

}  // namespace
}  // namespace host
