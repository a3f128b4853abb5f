#include "host/make_key_age_source.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace host {
namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class scoped_env {
public:
    scoped_env(const char* variable, const char* value) : name(variable) {
        if (const char* old = std::getenv(variable)) {
            saved = old;
        }
        value != nullptr ? ::setenv(variable, value, 1) : ::unsetenv(variable);
    }
    ~scoped_env() { saved ? ::setenv(name, saved->c_str(), 1) : ::unsetenv(name); }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    const char* name;
    std::optional<std::string> saved;
};

struct Case {
    const char* display;
    const char* wayland;
    const char* reason;
};

class MakeKeyAgeSourceTest : public ::testing::TestWithParam<Case> {};

TEST_P(MakeKeyAgeSourceTest, WithoutAnXDisplayTypingIsNeverSeenAndTheLogSaysWhy) {
    scoped_env display("DISPLAY", GetParam().display);
    scoped_env wayland("WAYLAND_DISPLAY", GetParam().wayland);
    ::testing::internal::CaptureStderr();
    const auto source = make_key_age_source();
    const std::string log = ::testing::internal::GetCapturedStderr();
    const key_ages ages = source->ages();
    EXPECT_TRUE(std::isinf(ages.key_down) && std::isinf(ages.key_up) &&
                std::isinf(ages.modifier_change));
    EXPECT_THAT(log, ::testing::HasSubstr("typing cannot be detected in this session"));
    EXPECT_THAT(log, ::testing::HasSubstr(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(Sessions, MakeKeyAgeSourceTest,
                         ::testing::Values(Case{nullptr, nullptr, "there is no X display"},
                                           Case{"", "wayland-0",
                                                "Wayland session without an X display"},
                                           Case{":987654", nullptr, "cannot be opened"}));

}  // namespace
}  // namespace host
