/*
 * Passes host events to their listeners on the game's executor, whichever thread emits them. emit
 * only queues a record; deliver later finds the listeners for that event name and calls them one
 * after another. One lock guards the listeners and the id counter, so listen and unlisten may come
 * from other threads.
 */
#include "host/event_hub.hpp"

#include <asio/post.hpp>
#include <vector>

namespace host {

event_hub::event_hub(engine::Executor game_executor) : game(std::move(game_executor)) {}

game::ListenerId event_hub::listen(std::string event, game::EventHandler handler) {
    std::scoped_lock guard(table->lock);
    const game::ListenerId id = table->next_id++;
    table->listeners.emplace(std::move(event), std::make_pair(id, std::move(handler)));
    return id;
}

// The id must be given with the event it was registered for; a pair that does not match changes
// nothing.
void event_hub::unlisten(const std::string& event, game::ListenerId id) {
    std::scoped_lock guard(table->lock);
    const auto [first, last] = table->listeners.equal_range(event);
    for (auto it = first; it != last; ++it) {
        if (it->second.first == id) {
            table->listeners.erase(it);
            return;
        }
    }
}

void event_hub::emit(std::string event, nlohmann::json payload) {
    // The task holds only a weak pointer to the table and none to the hub, so a delivery still
    // queued after the table is gone does nothing.
    asio::post(game, [weak = std::weak_ptr<listener_table>(table),
                      record = game::HostEvent{std::move(event), std::move(payload)}] {
        if (const auto alive = weak.lock()) {
            deliver(*alive, record);
        }
    });
}

void event_hub::deliver(listener_table& table, const game::HostEvent& event) {
    // Handlers are copied out so that one may listen or unlisten while being called.
    std::vector<game::EventHandler> receivers;
    {
        std::scoped_lock guard(table.lock);
        const auto [first, last] = table.listeners.equal_range(event.event);
        for (auto it = first; it != last; ++it) {
            receivers.push_back(it->second.second);
        }
    }
    // The lock is released by now. The receivers are fixed for this event: one removed by an
    // earlier handler is still called, and one just added waits for the next.
    for (const auto& receive : receivers) {
        receive(event);
    }
}

}  // namespace host
