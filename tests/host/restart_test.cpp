/*
 * Checks which program a restart would launch and that launching it works. Inside an application
 * bundle the name comes from Info.plist, and the running executable is the fallback when that name
 * is missing or unusable. Small shell scripts stand in for the programs and record their arguments
 * in files the test can read.
 */
#include "host/restart.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "tests/host/temp_folder.hpp"

namespace host {
namespace {

using namespace std::chrono_literals;

// The %s is filled in by a text replacement, not by a printf call.
const char* INFO_PLIST = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key>
  <string>com.korvan.app</string>
  <key>CFBundleExecutable</key>
  <string>%s</string>
</dict>
</plist>
)";

// A bundle-shaped folder: Korvan.app/Contents/{Info.plist, MacOS/korvan}.
struct RestartTest : ::testing::Test {
    temp_folder folder;
    const std::filesystem::path contents = folder.path() / "Korvan.app" / "Contents";
    const std::filesystem::path macos = contents / "MacOS";
    const std::filesystem::path running = macos / "korvan";

    void write_plist(const std::string& executable_name) {
        std::string text(INFO_PLIST);
        text.replace(text.find("%s"), 2, executable_name);
        write_text(contents / "Info.plist", text);
    }

    // A stand-in program that records its arguments, one per line, beside itself.
    std::filesystem::path write_program(const std::string& name) {
        const auto program = macos / name;
        write_text(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.ran\"\n");
        // The script needs execute permission to be started directly.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        return program;
    }
};

TEST_F(RestartTest, InsideABundleTheProgramNamedByInfoPlistIsStartedWithTheSameArguments) {
    write_plist("korvan-0.2");
    // Both programs exist, so choosing the renamed one has to come from the plist.
    write_program("korvan");
    const auto renamed = write_program("korvan-0.2");
    const auto target = restart_target(running);
    EXPECT_EQ(target, renamed);
    start_program(target, {"--flag", "two words"});
    const auto record = std::filesystem::path(renamed.string() + ".ran");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The program runs on its own, so the test polls for up to ten seconds. An empty result covers
    // both a record not yet created and one created but not yet written.
    while (read_text(record).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    // Two lines show that the argument with a space arrived whole.
    EXPECT_EQ(read_text(record), "--flag\ntwo words\n");
}

TEST_F(RestartTest, WithoutAUsableBundleNameTheRunningExecutableIsStartedAgain) {
    EXPECT_EQ(restart_target(running), running) << "no Info.plist";
    // An empty name, a name that leads out of the folder, and a file that cannot be parsed.
    for (const std::string broken : {"", "../../escape", "not a plist"}) {
        if (broken == "not a plist") {
            write_text(contents / "Info.plist", "not a plist");
        } else {
            write_plist(broken);
        }
        EXPECT_EQ(restart_target(running), running) << broken;
    }
    write_text(contents / "Info.plist",
               "<plist><dict><key>CFBundleExecutable</key><integer>3</integer></dict></plist>");
    EXPECT_EQ(restart_target(running), running) << "not a string";
    // The plist is valid this time, so only the location of the executable can cause the fallback.
    write_plist("other");
    const auto outside = folder.path() / "bin" / "korvan";
    EXPECT_EQ(restart_target(outside), outside) << "not inside Contents/MacOS";
}

TEST_F(RestartTest, AProgramThatCannotStartIsAnError) {
    // The failure has to reach the caller as an exception, not vanish in a child process.
    EXPECT_THROW(start_program(macos / "missing", {}), std::system_error);
}

}  // namespace
}  // namespace host
