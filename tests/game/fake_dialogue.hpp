/*
 * Stands in for the dialogue of an encounter: it notes how it was started and keeps the end
 * callback until the test calls end. With failStart set, starting fails after the call has been
 * recorded.
 */
#pragma once

#include <stdexcept>
#include <utility>

#include "game/parts/encounter_dialogue.hpp"

namespace game::testing {

// An exchange that ends when the test says so.
class FakeDialogue : public EncounterDialogue {
public:
    engine::Task<void> startDialogue(int id, bool userActive,
                                     std::function<void()> onEnd) override {
        ++started;
        enemyId = id;
        startedActive = userActive;
        ended = std::move(onEnd);
        if (failStart) {
            throw std::runtime_error("the dialogue file is broken");
        }
        // Makes this a coroutine, so the exception above reaches whoever awaits the task.
        co_return;
    }
    // The last line has been shown.
    void end() { std::exchange(ended, nullptr)(); }

    void onActivity() override { ++activity; }
    void update(double) override { ++updates; }

    bool failStart = false;
    int started = 0;
    int enemyId = 0;
    bool startedActive = false;
    int activity = 0;
    int updates = 0;

private:
    std::function<void()> ended;
};

}  // namespace game::testing
