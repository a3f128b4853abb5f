/*
 * Keeps handlers and grants by service and operation name, and runs a call where its handler was
 * registered to run. The add and add_final overloads all end in the one that takes an executor,
 * which stores the entry; the others then set its flags. call checks both tables, sends the work
 * to the serial queue or to the entry's executor, and waits for the reply. Grants and handlers are
 * independent: a granted name without a handler is still refused.
 */
#include "host/command_dispatcher.hpp"

#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>

#include "engine/async/run_on.hpp"
#include "game/host_error.hpp"
#include "host/logger.hpp"

namespace host {

// The pool member is declared before in_order and so copies the executor before it is moved from.
command_dispatcher::command_dispatcher(engine::Executor main, engine::Executor workers)
    : main_thread(std::move(main)), pool(workers), in_order(std::move(workers)) {}

void command_dispatcher::add(const std::string& service, const std::string& operation,
                             runs_on where, handler run) {
    add(game::HostOperation{service, operation}, where == runs_on::main_thread ? main_thread : pool,
        std::move(run));
    // Must follow the add above, which replaces the whole entry and resets its flags to their
    // defaults.
    handlers[{service, operation}].in_order = where == runs_on::in_order;
}

void command_dispatcher::add(const game::HostOperation& operation, engine::Executor where,
                             handler run) {
    operation_name name{std::string(operation.service), std::string(operation.name)};
    handlers[name] = entry{std::move(where), std::move(run)};
    // Registering a name again replaces its handler but lists the name here a second time.
    order.push_back(std::move(name));
}

void command_dispatcher::add_final(const std::string& service, const std::string& operation,
                                   runs_on where, handler run) {
    add(service, operation, where, std::move(run));
    handlers[{service, operation}].returns = false;
}

void command_dispatcher::add(const game::HostOperation& operation, runs_on where, handler run) {
    add(std::string(operation.service), std::string(operation.name), where, std::move(run));
}

void command_dispatcher::add_final(const game::HostOperation& operation, runs_on where,
                                   handler run) {
    add_final(std::string(operation.service), std::string(operation.name), where, std::move(run));
}

void command_dispatcher::grant(const std::vector<operation_name>& granted_operations) {
    // Adds to earlier grants; repeated names have no effect.
    granted.insert(granted_operations.begin(), granted_operations.end());
}

bool command_dispatcher::is_granted(const std::string& service,
                                    const std::string& operation) const {
    return granted.count({service, operation}) != 0;
}

bool command_dispatcher::is_granted(const game::HostOperation& operation) const {
    return is_granted(std::string(operation.service), std::string(operation.name));
}

engine::Task<nlohmann::json> command_dispatcher::call(std::string service, std::string operation,
                                                      nlohmann::json args) {
    const auto found = handlers.find({service, operation});
    if (found == handlers.end() || !is_granted(service, operation)) {
        throw game::HostError(service + "." + operation + " not allowed");
    }
    const entry& target = found->second;
    // The work owns copies of the handler, arguments and name, so it does not touch the handler
    // table from another thread.
    auto work = [run = target.run, args = std::move(args),
                 name = service + "." + operation]() -> nlohmann::json {
        try {
            nlohmann::json reply = run(args);
            logger::debug("ran " + name);  // never the arguments: they carry the player's data
            return reply;
        } catch (const game::HostError&) {
            // A HostError passes through unchanged; other standard exceptions become one with the
            // same text, so the caller has one type to handle.
            throw;
        } catch (const std::exception& error) {
            throw game::HostError(error.what());
        }
    };
    // Copied before the wait, so the table entry is not needed once the call resumes.
    const bool returns = target.returns;
    auto result = target.in_order ? in_order.run(std::move(work))
                                  : engine::runOn(target.where, std::move(work));
    // A failure is thrown here, before the parking below, so the caller of a final operation still
    // learns that it failed.
    nlohmann::json reply = co_await std::move(result);
    if (!returns) {
        // Parks the caller on a timer that never expires; the process ends around it.
        asio::steady_timer never(co_await asio::this_coro::executor,
                                 asio::steady_timer::time_point::max());
        std::error_code ignored;
        co_await never.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }
    co_return reply;
}

}  // namespace host
