#include "game/ui/save_in_background.hpp"

#include <exception>
#include <utility>

#include "game/host.hpp"

namespace game {

void saveInBackground(Host& host, engine::Task<void> write, std::string what) {
    engine::spawn(host.executor(), std::move(write),
                  [&host, what = std::move(what)](const std::exception_ptr& failure) {
                      try {
                          std::rethrow_exception(failure);
                      } catch (const std::exception& error) {
                          host.log("Could not save the " + what + ": " + error.what());
                      } catch (...) {
                          host.log("Could not save the " + what);
                      }
                  });
}

}  // namespace game
