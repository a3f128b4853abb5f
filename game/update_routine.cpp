/*
 * Checks for a new version at once and then on a repeating timer, and leads the user through the
 * installation. Each tick spawns an independent run and sets the next timer; a shared flag lets
 * only one run at a time talk to the user. Runs can outlast the routine, so after waiting they
 * test a weak token before they read members. The host must outlive them all.
 */
#include "game/update_routine.hpp"

#include <exception>
#include <string>
#include <utility>

#include "game/host.hpp"
#include "game/launch_logged.hpp"

namespace game {

namespace {

// Asks the user about `update` and, on "Update", installs it and restarts; a failure of either
// is shown. The dialogs' own failures are ignored: there is no one else to tell.
engine::Task<void> offerUpdate(Host& host, UpdateOffer update) {
    bool accepted = false;
    try {
        DialogRequest question{"New version " + update.version + " is available. Update now?",
                               "Update Available", "info", "Update", "Later"};
        auto asking = host.ask(std::move(question));
        accepted = co_await std::move(asking);
    } catch (const std::exception&) {
        co_return;
    }
    if (!accepted) {
        co_return;
    }
    // The exception is kept for later because co_await is not allowed inside a catch handler, and
    // showing the error has to wait for the host.
    std::exception_ptr failure;
    try {
        auto installing = host.downloadAndInstall(update.rid);
        co_await std::move(installing);
        auto restarting = host.restart();
        co_await std::move(restarting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    try {
        auto telling =
            host.message("Update failed: " + describeFailure(failure), "Update Error", "error");
        co_await std::move(telling);
    } catch (const std::exception&) {
    }
}

}  // namespace

UpdateRoutine::UpdateRoutine(Host& gameHost, engine::Timers& gameTimers)
    : host(gameHost), timers(gameTimers) {}

// Cancels the waiting timer, whose callback captures this. Runs already spawned are not cancelled;
// they notice the expired token.
UpdateRoutine::~UpdateRoutine() {
    if (nextRun) {
        timers.clear(*nextRun);
    }
}

// Call it once: each call starts its own chain of timers, and nextRun remembers only the latest
// id.
void UpdateRoutine::start() {
    runNowAndLater();
}

void UpdateRoutine::runNowAndLater() {
    engine::spawn(host.executor(), run());
    nextRun = timers.setTimeout(UPDATE_CHECK_INTERVAL_MS, [this] { runNowAndLater(); });
}

engine::Task<void> UpdateRoutine::run() {
    const std::weak_ptr<bool> routine = alive;
    // Copied out of the member so that it can still be used after a wait, when this may be gone.
    Host& gameHost = host;
    std::optional<UpdateOffer> update;
    try {
        auto checking = gameHost.checkForUpdate();
        update = co_await std::move(checking);
    } catch (const std::exception&) {
        co_return;  // a failed check never reaches the user
    }
    // The token is tested first, since offering is a member. A check that finishes while an
    // earlier question is still open ends here.
    if (routine.expired() || !update || offering) {
        co_return;
    }
    offering = true;
    co_await offerUpdate(gameHost, std::move(*update));
    if (!routine.expired()) {
        // A declined version is not remembered, so the next run, an hour after the last, may offer
        // it again.
        offering = false;
    }
}

}  // namespace game
