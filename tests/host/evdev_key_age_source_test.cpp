#include "host/evdev_key_age_source.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "tests/host/fake_input_devices.hpp"

namespace host {
namespace {

// FIFOs deliver what is written at once, so one take-in after each write shows its effect.
struct EvdevKeyAgeSourceTest : ::testing::Test {
    fake_input_devices fake;
};

bool seen(double age) {
    return std::isfinite(age);
}

TEST_F(EvdevKeyAgeSourceTest, PressesRepeatsAndReleasesOfAKeyboardAreSeen) {
    fake.add_keyboard("event3");
    evdev_key_age_source source(fake.devices(), fake.classes());
    ASSERT_EQ(source.keyboards(), 1U);
    fake.connect("event3");
    source.take_pending_events();
    EXPECT_FALSE(seen(source.ages().key_down));

    // A held key: the kernel's repeats keep the press young.
    fake.send("event3", EV_KEY, KEY_A, 2);
    source.take_pending_events();
    EXPECT_LT(source.ages().key_down, 0.5);
    EXPECT_FALSE(seen(source.ages().key_up));

    fake.send("event3", EV_KEY, KEY_LEFTSHIFT, 0);
    source.take_pending_events();
    EXPECT_LT(source.ages().key_up, 0.5);
    EXPECT_FALSE(seen(source.ages().modifier_change));
}

// A pointer's buttons and motion never count, whether they come from a mouse (which is not
// opened) or from a keyboard with a built-in pointer.
TEST_F(EvdevKeyAgeSourceTest, PointerEventsNeverCount) {
    fake.add_keyboard("event1");
    fake.add_mouse("event2");
    evdev_key_age_source source(fake.devices(), fake.classes());
    EXPECT_EQ(source.keyboards(), 1U) << "the mouse was taken for a keyboard";
    fake.connect("event1");
    for (const auto& [type, code] : {std::pair{EV_KEY, BTN_LEFT}, std::pair{EV_KEY, BTN_TOUCH},
                                     std::pair{EV_REL, REL_X}, std::pair{EV_MSC, MSC_SCAN}}) {
        fake.send("event1", type, code, 1);
        fake.send("event1", type, code, 0);
    }
    source.take_pending_events();
    EXPECT_FALSE(seen(source.ages().key_down));
    EXPECT_FALSE(seen(source.ages().key_up));
}

TEST_F(EvdevKeyAgeSourceTest, KeyboardsPluggedInLaterAreReadAndUnpluggedOnesDropped) {
    evdev_key_age_source source(fake.devices(), fake.classes());
    EXPECT_EQ(source.keyboards(), 0U);

    fake.add_keyboard("event7");
    source.take_pending_events();
    ASSERT_EQ(source.keyboards(), 1U) << "a keyboard plugged in later was not picked up";
    fake.connect("event7");
    fake.send("event7", EV_KEY, KEY_J, 1);
    source.take_pending_events();
    EXPECT_LT(source.ages().key_down, 0.5);

    fake.unplug("event7");
    source.take_pending_events();
    EXPECT_EQ(source.keyboards(), 0U) << "an unplugged keyboard was kept";

    // Plugged in again under the same name.
    fake.add_keyboard("event7");
    source.take_pending_events();
    ASSERT_EQ(source.keyboards(), 1U);
    fake.connect("event7");
    fake.send("event7", EV_KEY, KEY_K, 0);
    source.take_pending_events();
    EXPECT_LT(source.ages().key_up, 0.5);
}

TEST_F(EvdevKeyAgeSourceTest, OnlyEventNodesWithAReadableCapabilityFileAreOpened) {
    fake.add_keyboard("event0");
    std::filesystem::remove(fake.classes() / "event0" / "device" / "capabilities" / "key");
    fake.add_keyboard("mouse0");  // a legacy node, not an event device
    write_text(fake.classes() / "event5" / "device" / "capabilities" / "key", "zz\n");
    evdev_key_age_source source(fake.devices(), fake.classes());
    EXPECT_EQ(source.keyboards(), 0U);
}

TEST(EvdevKeyAgeSourceMissingTest, AMissingDeviceFolderGivesNoKeyboards) {
    evdev_key_age_source source("/nonexistent/input", "/nonexistent/class");
    EXPECT_EQ(source.keyboards(), 0U);
    source.take_pending_events();
    EXPECT_FALSE(seen(source.ages().key_down));
}

// A keyboard made by the kernel itself, where the machine offers /dev/uinput (containers and CI
// runners usually do not): plugged in after the reader started, typed on, then removed.
TEST(EvdevKeyAgeSourceUinputTest, AKernelKeyboardIsPickedUpReadAndDropped) {
    const int device = ::open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (device < 0) {
        GTEST_SKIP() << "/dev/uinput cannot be opened here (" << std::strerror(errno)
                     << "); the fake device tree tests cover the reader";
    }
    evdev_key_age_source source("/dev/input", "/sys/class/input");
    const std::size_t before = source.keyboards();
    ::ioctl(device, UI_SET_EVBIT, EV_KEY);
    for (int code = KEY_ESC; code <= KEY_F5; ++code) {
        ::ioctl(device, UI_SET_KEYBIT, code);
    }
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    std::strncpy(setup.name, "korvan test keyboard", UINPUT_MAX_NAME_SIZE - 1);
    ASSERT_EQ(::ioctl(device, UI_DEV_SETUP, &setup), 0);
    ASSERT_EQ(::ioctl(device, UI_DEV_CREATE), 0);

    // Bounded waits for the kernel and udev; the bound is never what is tested.
    const auto wait_until = [&source](auto done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            source.take_pending_events();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    EXPECT_TRUE(wait_until([&] { return source.keyboards() == before + 1; }));
    std::array<input_event, 2> press{};
    press[0].type = EV_KEY;
    press[0].code = KEY_A;
    press[0].value = 1;
    press[1].type = EV_SYN;
    press[1].code = SYN_REPORT;
    EXPECT_EQ(::write(device, press.data(), sizeof(press)), static_cast<ssize_t>(sizeof(press)));
    EXPECT_TRUE(wait_until([&] { return source.ages().key_down < 0.5; }));

    ::ioctl(device, UI_DEV_DESTROY);
    ::close(device);
    EXPECT_TRUE(wait_until([&] { return source.keyboards() == before; }));
}

}  // namespace
}  // namespace host
