#pragma once

#include <memory>
#include <optional>

#include "engine/async/task.hpp"
#include "engine/clock/timers.hpp"

namespace game {

class Host;

// The game's update routine, started once play has begun: one run at once and one every
// UPDATE_CHECK_INTERVAL_MS, each started without waiting for the previous one. A run asks the
// host for a newer version and, if there is one, asks the user; on "Update" the host installs
// it and the process restarts, and a failure of either is shown as "Update failed: " with the
// reason. A failed check is dropped. While one run's question, installation or error is under
// way, later runs ask nothing.
class UpdateRoutine {
public:
    static constexpr double UPDATE_CHECK_INTERVAL_MS = 3600.0 * 1000.0;

    UpdateRoutine(Host& host, engine::Timers& timers);
    ~UpdateRoutine();
    UpdateRoutine(const UpdateRoutine&) = delete;
    UpdateRoutine& operator=(const UpdateRoutine&) = delete;

    void start();

private:
    void runNowAndLater();
    engine::Task<void> run();

    Host& host;
    engine::Timers& timers;
    std::optional<engine::Timers::Id> nextRun;
    bool offering = false;
    // Runs still waiting for the host when the routine goes hold only this, and stop.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace game
