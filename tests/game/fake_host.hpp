#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "game/host.hpp"
#include "game/host_operations.hpp"

namespace game {

// A scripted host for game tests: requests are recorded and answered by handlers the test
// installs; a request without a handler is refused, as the real host refuses ungranted calls.
class FakeHost : public Host {
public:
    using Handler = std::function<nlohmann::json(const nlohmann::json& args)>;

    struct Call {
        std::string service;
        std::string operation;
        nlohmann::json args;
    };

    explicit FakeHost(engine::Executor executorOfGame) : gameExecutor(std::move(executorOfGame)) {}

    void on(const HostOperation& operation, Handler handler);
    // Leaves the requests of an operation unanswered until the test answers them, oldest first:
    // `answer` with a reply, `refuse` with a HostError of that text.
    void hold(const HostOperation& operation);
    void answer(const HostOperation& operation, nlohmann::json reply);
    void refuse(const HostOperation& operation, std::string error);
    std::size_t heldCount(const HostOperation& operation) const;
    std::vector<Call> callsTo(const HostOperation& operation) const;
    // Queues an event for its listeners on the game executor, as the host's event hub does.
    void emit(const std::string& event, const nlohmann::json& payload);
    const std::vector<std::string>& logLines() const { return lines; }

    engine::Executor executor() const override { return gameExecutor; }
    void log(std::string_view line) override { lines.emplace_back(line); }

protected:
    engine::Task<nlohmann::json> invoke(std::string service, std::string operation,
                                        nlohmann::json args) override;
    engine::Task<ListenerId> subscribe(std::string event, EventHandler handler) override;
    engine::Task<void> unsubscribe(std::string event, ListenerId id) override;

private:
    engine::Executor gameExecutor;
    struct HeldRequest;
    std::shared_ptr<HeldRequest> takeHeld(const std::string& key);

    std::map<std::string, Handler> handlers;
    std::map<std::string, std::deque<std::shared_ptr<HeldRequest>>> held;
    std::vector<Call> calls;
    std::multimap<std::string, std::pair<ListenerId, EventHandler>> listeners;
    ListenerId nextListener = 1;
    std::vector<std::string> lines;
};

}  // namespace game
