#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/task.hpp"
#include "game/host_operations.hpp"
#include "host/serial_queue.hpp"

namespace host {

// Service operations by name, with the grant list of the game window. A call that is not
// granted, or names no operation, fails with a game::HostError before anything runs.
class command_dispatcher {
public:
    // Window operations must run on the main thread; everything else runs on the pool.
    // Operations `in_order` run on the pool one at a time, in the order they were called, so
    // that two writes of one store key land as they were made.
    enum class runs_on { main_thread, pool, in_order };
    using handler = std::function<nlohmann::json(const nlohmann::json& args)>;
    using operation_name = std::pair<std::string, std::string>;

    command_dispatcher(engine::Executor main_thread, engine::Executor pool);

    void add(const std::string& service, const std::string& operation, runs_on where, handler run);
    void add(const game::HostOperation& operation, runs_on where, handler run);
    // An operation that runs on an executor of its own (the updater's thread).
    void add(const game::HostOperation& operation, engine::Executor where, handler run);
    // An operation that ends the process's run (restart): its caller is never resumed.
    void add_final(const std::string& service, const std::string& operation, runs_on where,
                   handler run);
    void add_final(const game::HostOperation& operation, runs_on where, handler run);
    void grant(const std::vector<operation_name>& granted_operations);
    bool is_granted(const std::string& service, const std::string& operation) const;
    bool is_granted(const game::HostOperation& operation) const;
    // Registration order, for the start-up sequence and its tests.
    const std::vector<operation_name>& registered() const { return order; }

    // Completes on the caller's executor with the result, or with a game::HostError.
    engine::Task<nlohmann::json> call(std::string service, std::string operation,
                                      nlohmann::json args);

private:
    struct entry {
        engine::Executor where;
        handler run;
        bool in_order = false;
        bool returns = true;
    };

    engine::Executor main_thread;
    engine::Executor pool;
    serial_queue in_order;
    std::map<operation_name, entry> handlers;
    std::vector<operation_name> order;
    std::set<operation_name> granted;
};

}  // namespace host
