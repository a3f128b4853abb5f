/*
 * Stands in for the fight of an encounter and records what is asked of it. A test may make the
 * set-up wait until release, make it fail, or both, as the failure is raised after the wait.
 * startBattle only keeps the callback, and finish later reports the result through it.
 */
#pragma once

#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

#include "game/parts/encounter_battle.hpp"

namespace game::testing {

// A fight that is set up and decided by the test.
class FakeBattle : public EncounterBattle {
public:
    struct Setup {
        int enemyId;
        double loseChance;
    };

    engine::Task<void> setupBattle(int enemyId, double loseChance) override {
        setups.push_back({enemyId, loseChance});
        if (holdSetup) {
            // A timer that never expires serves as a gate: only the cancel in release wakes it,
            // and redirect_error turns that cancel into an error code instead of an exception.
            asio::steady_timer gate(co_await asio::this_coro::executor,
                                    asio::steady_timer::time_point::max());
            held = &gate;
            std::error_code released;
            co_await gate.async_wait(asio::redirect_error(asio::use_awaitable, released));
            // The timer lives in this coroutine, so the pointer must not outlast the wait.
            held = nullptr;
        }
        if (failSetup) {
            throw std::runtime_error("the enemy's strip is missing");
        }
    }
    // Lets a held set-up complete.
    void release() {
        if (held) {
            held->cancel();
        }
    }

    void startBattle(ResultCallback onResult) override {
        ++started;
        result = std::move(onResult);
    }
    // The fight is over.
    void finish(bool won) { std::exchange(result, nullptr)(won); }

    void cancelBattle() override { ++cancelled; }
    void resetCharacter() override { ++resets; }
    void update(double) override { ++updates; }

    bool holdSetup = false;
    bool failSetup = false;
    std::vector<Setup> setups;
    int started = 0;
    int cancelled = 0;
    int resets = 0;
    int updates = 0;

private:
    asio::steady_timer* held = nullptr;
    ResultCallback result;
};

}  // namespace game::testing
