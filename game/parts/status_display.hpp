#pragma once

#include <cstdint>
#include <functional>

#include "game/parts/front_control.hpp"

namespace game {

// The money and battery display.
class StatusDisplay : public FrontControl {
public:
    virtual void setCurrency(std::int64_t amount) = 0;
    // A whole percentage.
    virtual void setBattery(int percent) = 0;
    virtual void setCharging(bool charging) = 0;
    virtual void flashLowBattery() = 0;
    // Counts the shown money by `change`, then calls `onDone` once.
    virtual void animateCurrencyChange(std::int64_t change, std::function<void()> onDone) = 0;
    virtual void update(double delta) = 0;
};

}  // namespace game
