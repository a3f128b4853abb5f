/*
 * Fires key events at a KeyDispatch whose listeners append to a vector, then compares that vector
 * with the calls expected. Because the log is ordered, it shows which listeners ran, in what order
 * and with what key text.
 */
#include "engine/scene/key_dispatch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(KeyDispatchTest, ListenersHearKeyNamesInOrderUntilRemoved) {
    KeyDispatch keys;
    std::vector<std::string> heard;
    const int first = keys.addKeyDownListener(
        [&](std::string_view k) { heard.push_back("1:" + std::string(k)); });
    keys.addKeyDownListener([&](std::string_view k) { heard.push_back("2:" + std::string(k)); });
    keys.keyDown("ArrowLeft");
    keys.removeKeyDownListener(first);
    keys.keyDown(" ");
    EXPECT_EQ(heard, (std::vector<std::string>{"1:ArrowLeft", "2:ArrowLeft", "2: "}));
}

TEST(KeyDispatchTest, ListenerMayRemoveItselfOrOthersWhileHearing) {
    KeyDispatch keys;
    std::vector<std::string> heard;
    // Both ids exist before the listeners so that the first lambda can capture them by reference;
    // second gets its value only after that lambda is registered.
    int second = 0;
    int first = 0;
    first = keys.addKeyDownListener([&](std::string_view) {
        heard.push_back("first");
        keys.removeKeyDownListener(first);
        keys.removeKeyDownListener(second);
    });
    second = keys.addKeyDownListener([&](std::string_view) { heard.push_back("second"); });
    keys.keyDown("Escape");
    keys.keyDown("Escape");
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
}

}  // namespace
}  // namespace engine
