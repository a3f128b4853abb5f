/*
 * Answers the game's host requests from a script and delivers events to its listeners. Each
 * request is recorded, then either waits in the queue of a held operation, goes to the handler
 * installed for it, or is refused with a HostError. Operations are keyed by their full name, which
 * has to match the "service.operation" that invoke builds. Waking a request and delivering an
 * event both go through the game executor, so a test sees their effect after it settles.
 */
#include "tests/game/fake_host.hpp"

#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <optional>
#include <stdexcept>

#include "game/host_error.hpp"

namespace game {

// A request waiting for the test: the timer never expires and is cancelled to wake it.
struct FakeHost::HeldRequest {
    explicit HeldRequest(const engine::Executor& executor)
        : wake(executor, asio::steady_timer::time_point::max()) {}

    asio::steady_timer wake;
    nlohmann::json reply;
    // When set, the request ends in a HostError with this text and the reply is ignored.
    std::optional<std::string> error;
};

void FakeHost::hold(const HostOperation& operation) {
    // The key alone marks the operation as held, and it stays so after its requests are answered.
    // Holding it again keeps the requests already waiting.
    held.try_emplace(operation.fullName());
}

std::shared_ptr<FakeHost::HeldRequest> FakeHost::takeHeld(const std::string& key) {
    auto& waiting = held.at(key);
    if (waiting.empty()) {
        throw std::logic_error("no held request of " + key);
    }
    auto request = waiting.front();
    waiting.pop_front();
    // Cancelling only queues the wake-up. The request resumes on a later run of the executor, so
    // answer and refuse can still fill it in after this returns.
    request->wake.cancel();
    return request;
}

void FakeHost::answer(const HostOperation& operation, nlohmann::json reply) {
    takeHeld(operation.fullName())->reply = std::move(reply);
}

void FakeHost::refuse(const HostOperation& operation, std::string error) {
    takeHeld(operation.fullName())->error = std::move(error);
}

std::size_t FakeHost::heldCount(const HostOperation& operation) const {
    const auto found = held.find(operation.fullName());
    return found == held.end() ? 0 : found->second.size();
}

void FakeHost::on(const HostOperation& operation, Handler handler) {
    handlers[operation.fullName()] = std::move(handler);
}

std::vector<FakeHost::Call> FakeHost::callsTo(const HostOperation& operation) const {
    std::vector<Call> matching;
    for (const auto& call : calls) {
        if (call.service == operation.service && call.operation == operation.name) {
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
        // The handlers are copied before any runs, because one that subscribes or unsubscribes
        // would change the map during the walk.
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
    // Recorded before anything is decided, so callsTo also returns refused and still waiting
    // requests.
    calls.push_back(Call{service, operation, args});
    // Holding goes before a handler installed for the same operation.
    if (const auto holding = held.find(service + "." + operation); holding != held.end()) {
        // Shared between the queue and this coroutine, which still reads it after takeHeld has
        // removed it from the queue.
        auto request = std::make_shared<HeldRequest>(gameExecutor);
        holding->second.push_back(request);
        std::error_code woken;
        co_await request->wake.async_wait(asio::redirect_error(asio::use_awaitable, woken));
        if (request->error) {
            throw HostError(*request->error);
        }
        co_return request->reply;
    }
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
            // Erasing invalidates the iterator, so the loop has to stop here; ids are unique, so
            // nothing else could match. An unknown id changes nothing.
            listeners.erase(it);
            break;
        }
    }
    co_return;
}

}  // namespace game
