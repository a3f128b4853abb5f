/*
 * Drives UpdateRoutine against a scripted host on virtual time and checks which host operations it
 * calls, how often and with which arguments. Time stands still until a test calls advance, which
 * moves the clock, runs the due timers and then polls the game executor until it is idle. A host
 * operation is either scripted with a handler that answers at once or held, so that the test picks
 * the moment of the reply. One test takes a table of answers through a single run each; the others
 * cover the hourly schedule, a question left open and a routine destroyed during a check.
 */
#include "game/update_routine.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/async/game_executor.hpp"
#include "engine/clock/timers.hpp"
#include "engine/clock/virtual_clock.hpp"
#include "game/host_error.hpp"
#include "tests/game/fake_host.hpp"

namespace game {
namespace {

using nlohmann::json;

// Taken from the routine itself, so the tests follow a change of the interval.
constexpr double HOUR_MS = UpdateRoutine::UPDATE_CHECK_INTERVAL_MS;

// The reply of a check that found an update. Its rid comes back as the argument of the
// installation, and version, not currentVersion, appears in the question.
const json OFFER = {
    {"rid", 7},        {"currentVersion", "0.1.13"}, {"version", "0.1.14"}, {"date", nullptr},
    {"body", nullptr}, {"rawJson", json::object()}};

// The routine on virtual time against a scripted host.
struct UpdateRoutineTest : ::testing::Test {
    engine::GameExecutor game;
    engine::VirtualClock clock;
    // Built on clock, as host is on the executor of game, so both must be declared after what they
    // use: members are initialized from top to bottom.
    engine::Timers timers{clock};
    FakeHost host{game.executor()};

    // Polls until a pass reports no work, because one step can queue the next, such as a reply
    // that resumes the routine.
    void settle() {
        while (game.poll() > 0) {
        }
    }

    // The order matters: the timers are compared with the moved clock, and the work they start is
    // then carried out by settle.
    void advance(double ms) {
        clock.advance(ms);
        timers.runDue();
        settle();
    }

    std::size_t count(const HostOperation& operation) const {
        return host.callsTo(operation).size();
    }
};

// What a run does for each answer of the host and the user.
struct run_case {
    const char* name;
    std::optional<json> check;   // the check's reply; none: the check fails
    std::optional<bool> accept;  // the user's answer; none: the dialog fails
    const char* installError;    // empty: the installation succeeds
    const char* restartError;    // empty: the restart succeeds
    std::size_t asks;
    std::size_t installs;
    std::size_t restarts;
    const char* shownError;  // the message dialog's text; empty: no message
};

// json() is a null reply inside a filled optional and means no update, while std::nullopt makes
// the handler throw. The last row counts one restart because the call is recorded although it
// fails.
const run_case run_cases[] = {
    {"no newer version", json(), true, "", "", 0, 0, 0, ""},
    {"a failed check is dropped", std::nullopt, true, "", "", 0, 0, 0, ""},
    {"later", OFFER, false, "", "", 1, 0, 0, ""},
    {"a failed question is dropped", OFFER, std::nullopt, "", "", 1, 0, 0, ""},
    {"update", OFFER, true, "", "", 1, 1, 1, ""},
    {"a refused signature", OFFER, true, "The signature verification failed", "", 1, 1, 0,
     "Update failed: The signature verification failed"},
    {"a failed restart", OFFER, true, "", "cannot start", 1, 1, 1, "Update failed: cannot start"},
};

TEST_F(UpdateRoutineTest, ARunAsksInstallsRestartsOrShowsTheFailure) {
    for (const run_case& c : run_cases) {
        SCOPED_TRACE(c.name);
        // Each row has a host of its own, so the recorded calls start from zero.
        FakeHost scripted{game.executor()};
        const auto reply = [](const std::optional<json>& value) {
            // The value is captured by copy, since the handler runs after this helper has
            // returned.
            return [value](const json&) -> json {
                if (!value) {
                    throw HostError("refused");
                }
                return *value;
            };
        };
        const auto outcome = [](const char* error) {
            return [error = std::string(error)](const json&) -> json {
                if (!error.empty()) {
                    throw HostError(error);
                }
                return json();
            };
        };
        scripted.on(game::ops::UPDATER_CHECK, reply(c.check));
        // An answer is turned into json here so that both branches have the same type; a missing
        // answer stays std::nullopt and makes the question fail.
        scripted.on(game::ops::DIALOG_ASK,
                    reply(c.accept ? std::optional<json>(*c.accept) : std::nullopt));
        scripted.on(game::ops::UPDATER_DOWNLOAD_AND_INSTALL, outcome(c.installError));
        scripted.on(game::ops::PROCESS_RESTART, outcome(c.restartError));
        // The message box fails in each row. The rows with an error text thereby also show that
        // this second failure does not lead to another message.
        scripted.on(game::ops::DIALOG_MESSAGE, outcome("message boxes are broken too"));
        {
            // The handlers answer without being held, so one settle takes the run to its end
            // before the routine is destroyed.
            UpdateRoutine routine(scripted, timers);
            routine.start();
            settle();
        }
        const auto asks = scripted.callsTo(game::ops::DIALOG_ASK);
        const auto installs = scripted.callsTo(game::ops::UPDATER_DOWNLOAD_AND_INSTALL);
        const auto messages = scripted.callsTo(game::ops::DIALOG_MESSAGE);
        EXPECT_EQ(scripted.callsTo(game::ops::UPDATER_CHECK).size(), 1U);
        // An assertion rather than an expectation, because asks[0] is read below.
        ASSERT_EQ(asks.size(), c.asks);
        EXPECT_EQ(installs.size(), c.installs);
        EXPECT_EQ(scripted.callsTo(game::ops::PROCESS_RESTART).size(), c.restarts);
        if (c.asks > 0) {
            EXPECT_EQ(asks[0].args,
                      json({{"message", "New version 0.1.14 is available. Update now?"},
                            {"title", "Update Available"},
                            {"kind", "info"},
                            {"okLabel", "Update"},
                            {"cancelLabel", "Later"}}));
        }
        if (c.installs > 0) {
            EXPECT_EQ(installs[0].args, json({{"rid", 7}}));
        }
        if (*c.shownError == '\0') {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1U);
            EXPECT_EQ(
                messages[0].args,
                json({{"message", c.shownError}, {"title", "Update Error"}, {"kind", "error"}}));
        }
    }
}

TEST_F(UpdateRoutineTest, ChecksRunAtOnceAndThenEveryHourWithoutWaitingForEachOther) {
    // With the replies held, each check stays open, which shows that the timer does not wait for
    // the one before.
    host.hold(game::ops::UPDATER_CHECK);
    UpdateRoutine routine(host, timers);
    routine.start();
    settle();
    EXPECT_EQ(count(game::ops::UPDATER_CHECK), 1U);
    // One millisecond short of the interval nothing may start; the next millisecond starts the
    // second check.
    advance(HOUR_MS - 1);
    EXPECT_EQ(count(game::ops::UPDATER_CHECK), 1U);
    advance(1);
    EXPECT_EQ(count(game::ops::UPDATER_CHECK), 2U) << "the first check is still unanswered";
    advance(HOUR_MS);
    EXPECT_EQ(host.heldCount(game::ops::UPDATER_CHECK), 3U);
    // Three checks are open, from hours 0, 1 and 2. One refusal and two null replies settle them,
    // and none may lead to a question.
    host.refuse(game::ops::UPDATER_CHECK, "no network");
    host.answer(game::ops::UPDATER_CHECK, json());
    host.answer(game::ops::UPDATER_CHECK, json());
    settle();
    EXPECT_EQ(count(game::ops::DIALOG_ASK), 0U);
}

TEST_F(UpdateRoutineTest, AQuestionOnScreenIsNotAskedAgainAndLaterAsksAnHourOn) {
    host.on(game::ops::UPDATER_CHECK, [](const json&) { return OFFER; });
    host.hold(game::ops::DIALOG_ASK);
    UpdateRoutine routine(host, timers);
    routine.start();
    settle();
    // The second check finds the same offer, but the first question is still held, so the number
    // of questions stays at 1.
    advance(HOUR_MS);
    EXPECT_EQ(count(game::ops::UPDATER_CHECK), 2U);
    EXPECT_EQ(count(game::ops::DIALOG_ASK), 1U) << "asked while the question was on screen";
    // Answering "Later" ends the open question. The check an hour later may then ask again, which
    // makes two.
    host.answer(game::ops::DIALOG_ASK, false);
    settle();
    EXPECT_EQ(count(game::ops::UPDATER_DOWNLOAD_AND_INSTALL), 0U);
    advance(HOUR_MS);
    EXPECT_EQ(count(game::ops::DIALOG_ASK), 2U);
}

TEST_F(UpdateRoutineTest, ARoutineThatIsGoneStartsNoMoreRunsAndIgnoresLateReplies) {
    host.hold(game::ops::UPDATER_CHECK);
    {
        UpdateRoutine routine(host, timers);
        routine.start();
        settle();
    }
    // The late reply carries an offer, so a run that had outlived its routine would show itself by
    // asking.
    host.answer(game::ops::UPDATER_CHECK, OFFER);
    settle();
    // A timer left behind by the destroyed routine would come due here and raise the number of
    // checks to 2.
    advance(HOUR_MS);
    EXPECT_EQ(count(game::ops::UPDATER_CHECK), 1U);
    EXPECT_EQ(count(game::ops::DIALOG_ASK), 0U);
}

}  // namespace
}  // namespace game
