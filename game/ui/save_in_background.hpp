#pragma once

#include <string>

#include "engine/async/task.hpp"

namespace game {

class Host;

// Lets a write of the save data finish on its own; a failure costs a log line naming `what`,
// since the record in memory already holds the value and the controls show it regardless.
void saveInBackground(Host& host, engine::Task<void> write, std::string what);

}  // namespace game
