#pragma once

#include "engine/async/task.hpp"

namespace engine {

// Resumes the awaiting task on its own executor once the work already queued there has run, as
// a reply from elsewhere would: whatever that work changes is seen after the wait.
Task<void> nextTurn();

}  // namespace engine
