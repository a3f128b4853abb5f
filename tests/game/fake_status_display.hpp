/*
 * Keeps the last values the controller showed, so that a test can compare them, and holds a money
 * count open until finishCount. Calls to bringToFront go to a log owned by the test, which must
 * outlive this display; without a log they are not recorded.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/parts/status_display.hpp"

namespace game::testing {

// Records what the controller shows; a money count finishes when the test says so.
class FakeStatusDisplay : public StatusDisplay {
public:
    explicit FakeStatusDisplay(std::vector<std::string>* frontLog = nullptr) : fronts(frontLog) {}

    void setCurrency(std::int64_t amount) override { currency = amount; }
    void setBattery(int percent) override { battery = percent; }
    void setCharging(bool on) override { charging = on; }
    void flashLowBattery() override { ++flashes; }
    void animateCurrencyChange(std::int64_t change, std::function<void()> onDone) override {
        counted = change;
        // A new count replaces the callback of one still running, which is then never called.
        countDone = std::move(onDone);
    }
    void update(double) override {}
    void bringToFront() override {
        if (fronts) {
            fronts->push_back("status");
        }
    }

    // The count has reached its end.
    void finishCount() { std::exchange(countDone, nullptr)(); }
    bool counting() const { return countDone != nullptr; }

    // Empty until first set, which tells an amount of 0 from none shown.
    std::optional<std::int64_t> currency;
    std::optional<int> battery;
    bool charging = false;
    int flashes = 0;
    std::optional<std::int64_t> counted;

private:
    std::vector<std::string>* fronts;
    std::function<void()> countDone;
};

}  // namespace game::testing
