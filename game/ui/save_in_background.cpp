/*
 * Passes ownership of the write to launchLogged, with a failure message ending in `what`.
 */
#include "game/ui/save_in_background.hpp"

#include <utility>

#include "game/launch_logged.hpp"

namespace game {

void saveInBackground(Host& host, engine::Task<void> write, std::string what) {
    launchLogged(host, std::move(write), "Could not save the " + what);
}

}  // namespace game
