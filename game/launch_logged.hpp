#pragma once

#include <exception>
#include <string>

#include "engine/async/task.hpp"

namespace game {

class Host;

// What a failed step threw, for a log line or a message; "unknown error" when it threw
// something that is not an exception.
std::string describeFailure(const std::exception_ptr& failure);

// Runs `task` on the host's executor without anyone waiting for it. A failure costs the log line
// "`failureLine`: <what it threw>", or `failureLine` alone when that was not an exception.
void launchLogged(Host& host, engine::Task<void> task, std::string failureLine);

}  // namespace game
