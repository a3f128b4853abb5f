#include "tests/game/fake_host.hpp"

#include <asio/post.hpp>

#include "game/host_error.hpp"

namespace game {

void FakeHost::on(const std::string& service, const std::string& operation, Handler handler) {
    handlers[service + "." + operation] = std::move(handler);
}

std::vector<FakeHost::Call> FakeHost::callsTo(const std::string& service,
                                              const std::string& operation) const {
    std::vector<Call> matching;
    for (const auto& call : calls) {
        if (call.service == service && call.operation == operation) {
            matching.push_back(call);
        }
    }
    return matching;
}

void FakeHost::emit(const std::string& event, const nlohmann::json& payload) {
    // Delivered later on the game executor, to the listeners of that moment, as the host's
    // event hub delivers; the test's next settle runs it.
    asio::post(gameExecutor, [this, record = HostEvent{event, payload}] {
        const auto [first, last] = listeners.equal_range(record.event);
        std::vector<EventHandler> receivers;
        for (auto it = first; it != last; ++it) {
            receivers.push_back(it->second.second);
        }
        for (const auto& receive : receivers) {
            receive(record);
        }
    });
}

engine::Task<nlohmann::json> FakeHost::invoke(std::string service, std::string operation,
                                              nlohmann::json args) {
    calls.push_back(Call{service, operation, args});
    const auto handler = handlers.find(service + "." + operation);
    if (handler == handlers.end()) {
        throw HostError(service + "." + operation + " not allowed");
    }
    nlohmann::json reply = handler->second(args);
    co_return reply;
}

engine::Task<ListenerId> FakeHost::subscribe(std::string event, EventHandler handler) {
    const ListenerId id = nextListener++;
    listeners.emplace(std::move(event), std::make_pair(id, std::move(handler)));
    co_return id;
}

engine::Task<void> FakeHost::unsubscribe(std::string event, ListenerId id) {
    const auto [first, last] = listeners.equal_range(event);
    for (auto it = first; it != last; ++it) {
        if (it->second.first == id) {
            listeners.erase(it);
            break;
        }
    }
    co_return;
}

}  // namespace game
