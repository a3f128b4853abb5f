#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/async/task.hpp"
#include "game/host.hpp"

namespace host {

// The event service: game listeners by event name, and delivery of host events to them on
// the game executor, whichever thread emits. A delivery still queued on the game executor when
// the hub goes is dropped: it holds the listener table, not the hub.
class event_hub {
public:
    explicit event_hub(engine::Executor game_executor);

    game::ListenerId listen(std::string event, game::EventHandler handler);
    void unlisten(const std::string& event, game::ListenerId id);
    // Queues one delivery to every listener of `event` at the time it runs.
    void emit(std::string event, nlohmann::json payload);

private:
    struct listener_table {
        std::mutex lock;
        std::multimap<std::string, std::pair<game::ListenerId, game::EventHandler>> listeners;
        game::ListenerId next_id = 1;
    };

    static void deliver(listener_table& table, const game::HostEvent& event);

    engine::Executor game;
    std::shared_ptr<listener_table> table = std::make_shared<listener_table>();
};

}  // namespace host
