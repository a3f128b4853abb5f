#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_table.hpp"
#include "engine/assets/embedded_assets.hpp"
#include "engine/clock/steady_clock.hpp"
#include "engine/random/random_source.hpp"
#include "engine/runtime/game_runtime.hpp"
#include "game/screen_size.hpp"
#include "game/startup.hpp"
#include "host/application.hpp"
#include "host/autostart_entry.hpp"
#include "host/command_line.hpp"
#include "host/display_loss.hpp"
#include "host/logger.hpp"
#include "host/main_loop.hpp"
#include "host/make_audio_engine.hpp"
#include "host/native_dialogs.hpp"
#include "host/quit_signals.hpp"
#include "host/random_seed.hpp"
#include "host/restart.hpp"
#include "host/sdl_window.hpp"
#include "host/stage_input.hpp"
#include "host/updater/install_location.hpp"
#include "host/updater/privileged_mover.hpp"
#include "host/updater/update_leftovers.hpp"
#include "host/updater/update_settings.hpp"
#include "host/updater/updater_service.hpp"

namespace {

// Draws what changed of the game's picture, straight into the window's pixels where it can,
// and shows that in the window; `changed` is kept from frame to frame for the changed areas.
void draw_and_present(host::sdl_window& window, engine::GameRuntime& runtime,
                      std::vector<host::pixel_rect>& changed) {
    const auto memory = window.own_pixels();
    runtime.drawInto(memory ? memory->pixels : nullptr, memory ? memory->stride_bytes : 0);
    changed.clear();
    if (runtime.render()) {
        for (const engine::PixelArea& area : runtime.renderer().changedAreas()) {
            changed.push_back({area.x, area.y, area.width, area.height});
        }
    }
    window.present(runtime.renderer().pixels(), runtime.renderer().stride(), changed);
}

// Draws and presents a frame only while the window can be seen; the first frame after it shows
// again is drawn whole, since nothing was kept up to date meanwhile.
void draw_if_seen(host::sdl_window& window, engine::GameRuntime& runtime,
                  std::vector<host::pixel_rect>& changed, bool& was_hidden) {
    if (window.hidden()) {
        if (!was_hidden) {
            host::logger::debug("window hidden: no frames are drawn");
        }
        was_hidden = true;
        return;
    }
    if (was_hidden) {
        host::logger::debug("window shown again: the next frame is drawn whole");
        runtime.redrawWhole();
        was_hidden = false;
    }
    draw_and_present(window, runtime, changed);
}

// Writes or removes the user's autostart entry for this executable and says what it did.
int switch_autostart(bool on) {
    try {
        const std::filesystem::path entry = host::autostart_entry_path();
        const host::autostart_change change =
            host::set_autostart(on, entry, host::running_executable());
        std::printf("%s\n", host::describe_autostart_change(change, entry).c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvan: cannot turn autostart %s: %s\n", on ? "on" : "off",
                     error.what());
        return 1;
    }
}

// Answers --version, --help, --autostart, a dialog box of the game's own and unknown options with
// the exit status, before any window, lock or save file is touched; nothing when the game is to
// run.
std::optional<int> answer_command_line(const std::vector<std::string>& arguments) {
    const host::command_line_choice choice = host::read_command_line(arguments);
    switch (choice.what) {
        case host::command_line_choice::action::print_version:
            std::printf("%s\n",
                        host::version_line(host::built_in_update_settings().version).c_str());
            return 0;
        case host::command_line_choice::action::print_help:
            std::fputs(host::help_text().c_str(), stdout);
            return 0;
        case host::command_line_choice::action::set_autostart:
            return switch_autostart(choice.autostart);
        case host::command_line_choice::action::show_dialog_box:
            return host::native_dialogs::show(choice.dialog);
        case host::command_line_choice::action::refuse:
            std::fprintf(stderr, "%s\nTry 'korvan --help' for the options.\n",
                         choice.error.c_str());
            return 2;
        case host::command_line_choice::action::run:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const std::optional<int> status = answer_command_line(arguments)) {
        return *status;
    }
    host::quit_signals::install();
    // Outlives everything below it: the game's pieces may still refer to it when they go.
    std::optional<host::sdl_window> window;
    int status = 0;
    try {
        engine::SteadyClock clock;
        engine::RandomSource random(host::random_seed_from_environment());
        const engine::AssetTable content(engine::embeddedAssets());
        engine::GameRuntime runtime(clock, random, content, game::SCREEN_SIZE,
                                    host::make_audio_engine);
        // Outlives the application, whose pool runs the updater's operations.
        const std::unique_ptr<host::privileged_mover> administrator = host::make_privileged_mover();
        const host::install_location installed =
            host::find_install_location(host::running_executable());
        if (installed.bundle) {
            host::update_leftovers::recover(*installed.bundle);
        }
        host::updater_service updater(host::built_in_update_settings(), installed, *administrator);
        host::application app(runtime.executor().executor(),
                              {.arguments = std::move(arguments),
                               .register_updater =
                                   [&updater](host::command_dispatcher& dispatcher, auto emit) {
                                       updater.register_operations(dispatcher, std::move(emit));
                                   },
                               .stop_updater = [&updater] { updater.stop(); }});
        // The game half goes before the host services and the runtime it uses.
        std::unique_ptr<game::Startup> startup;
        const host::pixel_size surface{game::SCREEN_SIZE.width, game::SCREEN_SIZE.height};
        status = app.run({.create_window = [&]() -> host::window_ops& {
                              window.emplace(surface);
                              host::display_loss::watch_window(window->id());
                              return *window;
                          },
                          .start_game =
                              [&](game::Host& services) {
                                  startup =
                                      std::make_unique<game::Startup>(runtime.app(), services);
                                  engine::spawn(runtime.executor().executor(), startup->run());
                              },
                          .run_event_loop =
                              [&] {
                                  host::stage_input input(runtime.pointer(), runtime.keys());
                                  std::vector<host::pixel_rect> changed;
                                  bool was_hidden = false;
                                  host::main_loop loop(
                                      *window, input,
                                      {.run_pending =
                                           [&] {
                                               app.take_pending_key_events();
                                               runtime.runPending();
                                           },
                                       .frame =
                                           [&] {
                                               runtime.tick();
                                               draw_if_seen(*window, runtime, changed, was_hidden);
                                               window->show_hand_cursor(input.wants_hand_cursor());
                                           }});
                                  loop.run();
                              }});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error while running the application: %s\n", error.what());
        return host::application::FAILURE_STATUS;
    }
    // Everything is written. A lost display cannot be closed: Xlib would end the process with
    // status 1 on trying.
    if (host::display_loss::happened()) {
        std::_Exit(status);
    }
    window.reset();
    SDL_Quit();
    return status;
}
