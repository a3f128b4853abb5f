#include "host/application.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/async/game_executor.hpp"
#include "game/host_error.hpp"
#include "host/unavailable_key_age_source.hpp"
#include "tests/engine/async/async_test_support.hpp"
#include "tests/host/closable_window.hpp"
#include "tests/host/temp_folder.hpp"

namespace host {
namespace {

using nlohmann::json;

// The application with a stand-in window whose event loop polls the game executor until the
// window is closed, as the real loop does between frames.
struct ApplicationTest : ::testing::Test {
    engine::GameExecutor game;
    temp_folder folder;
    closable_window window;
    std::vector<std::string> steps;
    std::vector<std::vector<std::string>> relaunches;
    bool file_written_before_relaunch = false;
    // Declared last because it uses the executor and the folder, and its callbacks write to the
    // members above. Its settings are the arguments for a relaunch, the folder for the stores, the
    // maker of the key age source and the relaunch itself.
    application app{game.executor(),
                    {{"--from-test"},
                     folder.path(),
                     [this] {
                         steps.push_back("setup");
                         return std::make_unique<unavailable_key_age_source>();
                     },
                     [this](const std::vector<std::string>& arguments) {
                         // Looked up during the relaunch, because after run has returned the file
                         // would exist whichever of the two came first.
                         file_written_before_relaunch = std::filesystem::exists(save_file());
                         relaunches.push_back(arguments);
                     }}};

    std::filesystem::path save_file() const { return folder.path() / "save-data.json"; }

    // play is usually a lambda that is a coroutine. Its captures live in the lambda object and not
    // in the coroutine, so that object has to outlast the task it starts.
    int run(std::function<engine::Task<void>(game::Host&)> play) {
        return app.run(
            {[this]() -> window_ops& {
                 steps.push_back("window");
                 return window;
             },
             [this, play](game::Host& host) {
                 steps.push_back("game");
                 engine::spawn(game.executor(), play(host));
             },
             [this] { EXPECT_TRUE(engine::pollUntil(game, [this] { return window.closed; })); }});
    }
};

// Opens the store with defaults for both keys and returns its handle.
engine::Task<game::StoreHandle> openSave(game::Host& host) {
    auto opened = host.loadStore("save-data.json", {true, {{"currency", 0}, {"volume", 0.8}}});
    co_return co_await std::move(opened);
}

TEST_F(ApplicationTest, StartsInOrderAndWritesEveryStoreWhenTheWindowCloses) {
    const int status = run([](game::Host& host) -> engine::Task<void> {
        co_await openSave(host);
        co_await host.close();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"window", "setup", "game"}));
    // Nothing was set, so the file holds just the defaults, indented by two spaces and without a
    // final line break.
    EXPECT_EQ(read_text(save_file()), "{\n  \"currency\": 0,\n  \"volume\": 0.8\n}");
    EXPECT_TRUE(relaunches.empty());
}

TEST_F(ApplicationTest, RestartWritesTheStoresFirstThenStartsAgainWithTheSameArguments) {
    const int status = run([](game::Host& host) -> engine::Task<void> {
        const auto handle = co_await openSave(host);
        auto changed = host.setStoreValue(handle, "currency", 40);
        co_await std::move(changed);
        // This task never calls close. The loop ends because the restart itself closes the window.
        co_await host.restart();
        ADD_FAILURE() << "restart does not come back";
    });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(relaunches.size(), 1u);
    // The arguments given to the application at its construction come back unchanged.
    EXPECT_EQ(relaunches[0], std::vector<std::string>{"--from-test"});
    EXPECT_TRUE(file_written_before_relaunch);
    EXPECT_EQ(json::parse(read_text(save_file()))["currency"], 40);
}

TEST(ApplicationRestartTest, AProgramThatCannotStartIsLoggedAndTheProcessStillEndsNormally) {
    engine::GameExecutor game;
    temp_folder folder;
    closable_window window;
    application app(game.executor(), {{},
                                      folder.path(),
                                      [] { return std::make_unique<unavailable_key_age_source>(); },
                                      [](const std::vector<std::string>&) {
                                          throw std::runtime_error("no such program");
                                      }});
    ::testing::internal::CaptureStderr();
    // The relaunch throws here, yet the status stays 0 and the error text goes to stderr behind a
    // fixed prefix.
    const int status =
        app.run({[&]() -> window_ops& { return window; },
                 [&](game::Host& host) { engine::spawn(game.executor(), host.restart()); },
                 [&] { EXPECT_TRUE(engine::pollUntil(game, [&] { return window.closed; })); }});
    EXPECT_EQ(status, 0);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr("failed to restart app: no such program"));
}

TEST_F(ApplicationTest, TheGameIsHeldToTheGrants) {
    std::string refusal;
    run([&refusal](game::Host& host) -> engine::Task<void> {
        const auto handle = co_await openSave(host);
        // The request itself is outside the try block: the refusal arrives when the reply is
        // awaited. Opening the store just before shows that other store operations are granted.
        auto keys = host.request(game::ops::STORE_KEYS, {{"rid", handle}});
        try {
            co_await std::move(keys);
        } catch (const game::HostError& error) {
            // The text is copied out because the exception is gone after the handler, while the
            // check follows once run has returned.
            refusal = error.what();
        }
        // Placed after the catch so that the window closes, and the loop ends, with or without a
        // refusal.
        co_await host.close();
    });
    EXPECT_EQ(refusal, "store.keys not allowed");
}

TEST_F(ApplicationTest, AWindowThatCannotBeCreatedEndsWithStatus101AndAMessage) {
    ::testing::internal::CaptureStderr();
    // The window is requested before the game starts, so no store is opened and no save file may
    // appear.
    const int status = app.run({[]() -> window_ops& { throw std::runtime_error("no display"); },
                                [](game::Host&) {}, [] {}});
    EXPECT_EQ(status, 101);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr("error while running the application: no display"));
    EXPECT_FALSE(std::filesystem::exists(save_file()));
}

// Both parameters are references kept by the coroutine, so the host and the flag must live until
// it has finished.
engine::Task<void> changeCurrencyWithALongWriteDelay(game::Host& host, bool& changed) {
    // The delayed write cannot come due during the test: only an exit write can save the change.
    auto opened = host.loadStore("save-data.json", {60000, {{"currency", 0}}});
    const auto handle = co_await std::move(opened);
    auto set = host.setStoreValue(handle, "currency", 40);
    co_await std::move(set);
    // Set after the store has confirmed the new value, which tells the event loop that there is
    // something to lose.
    changed = true;
}

TEST_F(ApplicationTest, AnEventLoopThatThrowsStillWritesTheStoresAndEndsWith101) {
    bool changed = false;
    ::testing::internal::CaptureStderr();
    const int status = app.run(
        {[this]() -> window_ops& { return window; },
         [this, &changed](game::Host& host) {
             engine::spawn(game.executor(), changeCurrencyWithALongWriteDelay(host, changed));
         },
         [this, &changed] {
             // The loop waits for the change before it throws; otherwise the file could not show
             // whether the value 40 was saved on the way out.
             EXPECT_TRUE(engine::pollUntil(game, [&changed] { return changed; }));
             throw std::runtime_error("the loop broke");
         }});
    EXPECT_EQ(status, 101);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr("error while running the application: the loop broke"));
    ASSERT_TRUE(std::filesystem::exists(save_file()));
    EXPECT_EQ(json::parse(read_text(save_file()))["currency"], 40);
    // An event loop that fails ends the application and does not start it again.
    EXPECT_TRUE(relaunches.empty());
}

}  // namespace
}  // namespace host
