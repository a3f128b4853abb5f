#include "host/event_hub.hpp"

#include <gtest/gtest.h>

#include "engine/async/game_executor.hpp"

namespace host {
namespace {

// The game executor outlives the host's services: a delivery still queued when the hub goes
// must not reach into it.
TEST(EventHubTest, ADeliveryQueuedWhenTheHubGoesIsDropped) {
    engine::GameExecutor game;
    int received = 0;
    auto hub = std::make_unique<event_hub>(game.executor());
    hub->listen("activity-changed", [&received](const game::HostEvent&) { ++received; });
    hub->emit("activity-changed", true);
    hub.reset();
    game.poll();
    EXPECT_EQ(received, 0);
}

TEST(EventHubTest, AListenerAddedBeforeTheDeliveryRunsReceivesIt) {
    engine::GameExecutor game;
    event_hub hub(game.executor());
    std::vector<nlohmann::json> payloads;
    hub.emit("activity-changed", true);
    hub.listen("activity-changed",
               [&payloads](const game::HostEvent& event) { payloads.push_back(event.payload); });
    game.poll();
    EXPECT_EQ(payloads, std::vector<nlohmann::json>{true});
}

}  // namespace
}  // namespace host
