/*
 * Builds sources that tell how long ago keys were used and checks which method the session leads
 * to and what the log says about it. Environment variables shape the session: no X display, a
 * Wayland session, or one whose compositor and session bus cannot be reached. A fake device tree
 * supplies the keyboards and their events, which a source takes in before its ages are read. Where
 * nothing can be watched, the ages stay infinite and the log gives the reasons.
 */
#include "host/make_key_age_source.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/input.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "host/make_wayland_key_age_source.hpp"
#include "tests/host/fake_input_devices.hpp"
#include "tests/host/temp_folder.hpp"

namespace host {
namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class scoped_env {
public:
    // The old value is copied before the change, since setenv may invalidate the pointer from
    // getenv. A null value removes the variable. The name is kept as a pointer, so it has to
    // outlive this object.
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

// A null display or wayland means the variable is unset; reason is text the log must contain.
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
    // An infinite age means never seen, so a caller comparing it with a time limit finds no recent
    // typing.
    EXPECT_TRUE(std::isinf(ages.key_down) && std::isinf(ages.key_up) &&
                std::isinf(ages.modifier_change));
    EXPECT_THAT(log, ::testing::HasSubstr("typing cannot be detected in this session"));
    EXPECT_THAT(log, ::testing::HasSubstr(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(Sessions, MakeKeyAgeSourceTest,
                         ::testing::Values(Case{nullptr, nullptr, "there is no X display"},
                                           Case{":987654", nullptr, "cannot be opened"}));

// A Wayland session with no compositor to ask and no session bus, so that only the keyboards
// of the fake device tree can be seen.
struct WaylandKeyAgeSourceTest : ::testing::Test {
    // Declared before the variables that point to it, so the folder outlives them.
    temp_folder runtime;
    fake_input_devices fake;
    scoped_env runtime_dir{"XDG_RUNTIME_DIR", runtime.path().c_str()};
    scoped_env wayland{"WAYLAND_DISPLAY", "wayland-absent"};
    scoped_env bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"};

    std::string log;
    // Captures only what is logged during creation, and replaces the log of an earlier call.
    std::unique_ptr<key_age_source> make() {
        ::testing::internal::CaptureStderr();
        auto source = make_wayland_key_age_source(fake.devices(), fake.classes());
        log = ::testing::internal::GetCapturedStderr();
        return source;
    }
};

TEST_F(WaylandKeyAgeSourceTest, ReadableKeyboardsComeFirstAndTheLogSaysSo) {
    fake.add_keyboard("event2");
    const auto source = make();
    EXPECT_THAT(log, ::testing::HasSubstr("reading the 1 keyboard(s) under " +
                                          fake.devices().string() + " directly"));
    // The keyboard was listed before the source was made, but its event is sent afterwards. The
    // source sees the press, value 1, when it takes the pending events.
    fake.connect("event2");
    fake.send("event2", EV_KEY, KEY_A, 1);
    source->take_pending_events();
    EXPECT_LT(source->ages().key_down, 0.5);
}

TEST_F(WaylandKeyAgeSourceTest, WithNothingToAskTheLogGivesEveryReasonAndWhatWouldHelp) {
    // A mouse is an input device but must not count as a keyboard.
    fake.add_mouse("event0");
    const auto source = make();
    EXPECT_TRUE(std::isinf(source->ages().key_down));
    for (const char* part :
         {"typing cannot be detected in this session", "Wayland session",
          "no keyboard was found under", "the Wayland compositor cannot be reached",
          "the session bus cannot be reached", "sudo usermod -aG input $USER"}) {
        EXPECT_THAT(log, ::testing::HasSubstr(part));
    }
    // All the reasons share one log line, so there is a single line break.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

// XWayland's XInput2 would see only keys typed into X11 windows: a Wayland session never
// opens the X display, even where one is set.
TEST(MakeKeyAgeSourceWaylandTest, AWaylandSessionNeverUsesTheXDisplay) {
    temp_folder runtime;
    scoped_env runtime_dir("XDG_RUNTIME_DIR", runtime.path().c_str());
    scoped_env bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    scoped_env display("DISPLAY", ":987654");
    // Either variable is enough: a Wayland display wins over a session type of x11, and a session
    // type of wayland counts when the display is empty.
    for (const auto& [wayland_display, session_type] :
         {std::pair{"wayland-absent", "x11"}, std::pair{"", "wayland"}}) {
        scoped_env wayland("WAYLAND_DISPLAY", wayland_display);
        scoped_env session("XDG_SESSION_TYPE", session_type);
        ::testing::internal::CaptureStderr();
        make_key_age_source();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(log, ::testing::HasSubstr("Wayland session"));
        EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr(":987654")));
    }
}

}  // namespace
}  // namespace host
