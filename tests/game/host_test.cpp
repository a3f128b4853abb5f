/*
 * Checks the host's typed requests and events against a fake host that answers from handlers
 * registered per operation. Tests register replies with `on`, start a coroutine through `run`,
 * then compare the decoded results, the caught errors or the calls the fake recorded. The fake and
 * the coroutines share one executor, which is polled by hand, so results are read only after a
 * poll.
 */
#include "game/host.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "engine/async/game_executor.hpp"
#include "game/host_error.hpp"
#include "tests/game/fake_host.hpp"

namespace game {
namespace {

using nlohmann::json;

struct HostTest : ::testing::Test {
    // Must stay declared before `host`, which is built from its executor and has to be destroyed
    // first.
    engine::GameExecutor game;
    FakeHost host{game.executor()};

    template <class Body>
    void run(Body body) {
        // A lambda coroutine reaches its captures through the lambda object, here the parameter
        // `body`, which is gone once `run` returns. The body must therefore finish within this one
        // poll.
        engine::spawn(game.executor(), body());
        game.poll();
    }
};

TEST_F(HostTest, TypedRequestsCarryTheirArgumentsAndDecodeTheirReplies) {
    host.on(game::ops::WINDOW_IS_ALWAYS_ON_TOP, [](const json&) { return true; });
    host.on(game::ops::WINDOW_SET_ALWAYS_ON_TOP, [](const json&) { return json(); });
    // The answer depends on the label, so a true `confirmed` also shows that "Yes" arrived under
    // `okLabel`.
    host.on(game::ops::DIALOG_ASK, [](const json& args) { return args["okLabel"] == "Yes"; });
    // Starts empty, so a coroutine that never got this far fails the comparison with true.
    std::optional<bool> onTop;
    std::optional<bool> confirmed;
    run([&]() -> engine::Task<void> {
        co_await host.setAlwaysOnTop(true);
        onTop = co_await host.isAlwaysOnTop();
        DialogRequest question{"Install?", "Update", "info", "Yes", "Later"};
        confirmed = co_await host.ask(std::move(question));
    });
    EXPECT_EQ(host.callsTo(game::ops::WINDOW_SET_ALWAYS_ON_TOP)[0].args, json({{"value", true}}));
    EXPECT_EQ(onTop, true);
    EXPECT_EQ(confirmed, true);
    EXPECT_EQ(host.callsTo(game::ops::DIALOG_ASK)[0].args["cancelLabel"], "Later");
}

TEST_F(HostTest, ARequestGoesOutEvenIfItsTaskIsDropped) {
    host.on(game::ops::WINDOW_START_DRAGGING, [](const json&) { return json(); });
    { auto dropped = host.startDragging(); }
    // The task was destroyed without being awaited, so the recorded call cannot come from a
    // `co_await`.
    game.poll();
    EXPECT_EQ(host.callsTo(game::ops::WINDOW_START_DRAGGING).size(), 1u);
}

TEST_F(HostTest, RefusalsAndMalformedRepliesArriveAsHostErrors) {
    // STORE_KEYS gets no handler and is refused, while this text reply is delivered but does not
    // decode as a boolean.
    host.on(game::ops::WINDOW_IS_ALWAYS_ON_TOP, [](const json&) { return json("sometimes"); });
    std::vector<std::string> errors;
    run([&]() -> engine::Task<void> {
        try {
            // (A named request: GCC 12 cannot take string literals into a co_await here.)
            auto refused = host.request(game::ops::STORE_KEYS, {{"rid", 1}});
            co_await std::move(refused);
        } catch (const HostError& error) {
            errors.emplace_back(error.what());
        }
        // A separate block, because the first exception would otherwise skip this request.
        try {
            co_await host.isAlwaysOnTop();
        } catch (const HostError& error) {
            errors.emplace_back(error.what());
        }
    });
    // The refusal passes through as the host's error; a reply of the wrong type is caught by
    // the typed request, which names what came back.
    ASSERT_EQ(errors.size(), 2u);
    // `rfind` with position 0 can match only at the start, so a result of 0 means the message
    // begins with this prefix.
    EXPECT_EQ(errors[1].rfind("unexpected reply from the host: ", 0), 0u) << errors[1];
}

TEST_F(HostTest, AnUpdateCheckDecodesNoUpdateAnOfferAndAMalformedRecord) {
    // Null decodes to an empty offer, a null `body` is accepted, and the last record fails because
    // it lacks fields such as `rid`.
    const json replies[] = {
        json(),
        {{"rid", 3}, {"version", "0.1.14"}, {"currentVersion", "0.1.13"}, {"body", nullptr}},
        {{"version", "0.1.14"}},
    };
    std::vector<std::optional<UpdateOffer>> offers;
    std::vector<std::string> errors;
    for (const json& reply : replies) {
        host.on(game::ops::UPDATER_CHECK, [reply](const json&) { return reply; });
        run([&]() -> engine::Task<void> {
            try {
                offers.push_back(co_await host.checkForUpdate());
            } catch (const HostError& error) {
                errors.emplace_back(error.what());
            }
        });
    }
    // A throwing `co_await` skips its `push_back`, so three replies leave two offers and one
    // error.
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_FALSE(offers[0].has_value());
    ASSERT_TRUE(offers[1].has_value());
    EXPECT_EQ(offers[1]->rid, 3u);
    EXPECT_EQ(offers[1]->version, "0.1.14");
    EXPECT_EQ(offers[1]->currentVersion, "0.1.13");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("unexpected reply from the host: ", 0), 0u) << errors[0];
}

TEST_F(HostTest, ListenersReceiveTheEventRecordUntilTheyUnlisten) {
    std::vector<json> received;
    std::optional<ListenerId> id;
    run([&]() -> engine::Task<void> {
        id = co_await host.listen(
            "activity-changed", [&](const HostEvent& event) { received.push_back(event.payload); });
    });
    ASSERT_TRUE(id.has_value());
    host.emit("activity-changed", true);
    // Nobody listens to this name, so its record must not turn up in `received`.
    host.emit("store://change", {{"key", "currency"}});
    // Events are delivered on the game executor, not from inside `emit`.
    EXPECT_TRUE(received.empty());
    game.poll();
    EXPECT_EQ(received, std::vector<json>{true});
    run([&]() -> engine::Task<void> {
        auto stopping = host.unlisten("activity-changed", *id);
        co_await std::move(stopping);
    });
    host.emit("activity-changed", false);
    game.poll();
    EXPECT_EQ(received, std::vector<json>{true});
}

}  // namespace
}  // namespace game
