/*
 * Starts host work that nobody awaits and turns a stored failure into text, either returned to the
 * caller or written as one line to the host's log.
 */
#include "game/launch_logged.hpp"

#include <utility>

#include "game/host.hpp"

namespace game {

std::string describeFailure(const std::exception_ptr& failure) {
    // Rethrowing is how the exception behind the pointer is reached; the pointer must not be null,
    // since rethrowing a null one is undefined.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

void launchLogged(Host& host, engine::Task<void> task, std::string failureLine) {
    // The host, not the caller: it outlives every step.
    engine::spawn(host.executor(), std::move(task),
                  [&host, line = std::move(failureLine)](const std::exception_ptr& failure) {
                      try {
                          std::rethrow_exception(failure);
                      } catch (const std::exception& error) {
                          host.log(line + ": " + error.what());
                      } catch (...) {
                          host.log(line);
                      }
                  });
}

}  // namespace game
