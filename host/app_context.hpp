#pragma once

#include <vector>

#include "host/command_dispatcher.hpp"

namespace host {

// The application's fixed context: what the game window may call.
struct app_context {
    std::vector<command_dispatcher::operation_name> grants;
};

app_context build_app_context();

}  // namespace host
