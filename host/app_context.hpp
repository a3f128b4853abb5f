#pragma once

#include <string>
#include <vector>

#include "host/command_dispatcher.hpp"

namespace host {

// The application's fixed context: its identity and what the game window may call.
struct app_context {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string window_title;
    std::vector<command_dispatcher::operation_name> grants;
};

app_context build_app_context();

}  // namespace host
