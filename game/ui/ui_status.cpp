/*
 * Shows a money line and a battery line and animates both from update(). The money keeps three
 * values: the settled amount, the target and the fractional amount on display, which moves towards
 * the target at a fixed speed. Blinking and charging run on their own timers and can overlap, one
 * changing the line's visibility and the other its text. init() must run before the setters and
 * update(), because they write to the text nodes it creates.
 */
#include "game/ui/ui_status.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/app.hpp"
#include "engine/scene/container.hpp"
#include "engine/scene/stage.hpp"
#include "engine/scene/text.hpp"
#include "game/frame_time.hpp"
#include "game/layers/sound_manager.hpp"
#include "game/pixel_font.hpp"

namespace game {

namespace {

constexpr std::uint32_t RED = 0xFF0000;
constexpr std::uint32_t YELLOW = 0xFFFF00;
constexpr std::uint32_t GREEN = 0x00FF00;

// The cycle of bars shown while the battery charges.
constexpr std::array<const char*, 4> CHARGING_FRAMES = {"|   ", "||  ", "||| ", "||||"};

// Rounding of the count's step: a remainder this close to the step counts as reached, so that
// frame deltas that are not exact binary fractions still end a count on the expected tick.
constexpr double COUNT_TOLERANCE = 1e-9;

}  // namespace

UIStatus::UIStatus(engine::App& gameApp) : app(gameApp) {}

void UIStatus::init() {
    auto root = std::make_unique<engine::Container>();
    container = root.get();
    container->setPosition(8, 6);
    currencyText = container->emplaceChild<engine::Text>(currencyLabel(0), pixelText(8, RED));
    batteryText = container->emplaceChild<engine::Text>(
        batteryLabel(barsForLevel(batteryLevel), batteryLevel), pixelText(8, GREEN));
    batteryText->setPosition(0, 12);
    app.stage.addChild(std::move(root));
}

// Sets all three amounts alike. A count under way is not cancelled here: the next update finds
// nothing left to count, ends it and runs its pending action.
void UIStatus::setCurrency(std::int64_t amount) {
    currency = amount;
    targetCurrency = amount;
    displayCurrency = static_cast<double>(amount);
    showCurrency();
}

// A change made during a count extends the target instead of restarting from the settled amount.
// If a count from 1000 to 1500 has just begun, a change of -200 makes the target 1300, and its
// action falls due after 200 units, while the count still has 100 to go. An action still pending
// from before is replaced without being run.
void UIStatus::animateCurrencyChange(std::int64_t change, CountComplete onComplete) {
    if (isCounting) {
        targetCurrency += change;
    } else {
        targetCurrency = currency + change;
        displayCurrency = static_cast<double>(currency);
    }
    isCounting = true;
    onCountComplete = std::move(onComplete);
    pendingActionDistance = std::abs(static_cast<double>(change));
    // Without a sound manager the count runs silently.
    if (soundManager != nullptr) {
        soundManager->playFreshClip(change > 0 ? GET_COINS_SOUND : LOSE_COINS_SOUND);
    }
}

void UIStatus::setBattery(int level) {
    batteryLevel = std::clamp(level, 0, 100);
    showBattery();
}

void UIStatus::setCharging(bool charging) {
    isCharging = charging;
    if (charging) {
        // The line takes the first frame at the next setBattery or frame step.
        chargingAnimFrame = 0;
        chargingAnimTimer = 0;
    } else {
        showBattery();
    }
}

void UIStatus::flashLowBattery() {
    isFlashing = true;
    flashCount = 0;
    flashTimer = 0;
}

void UIStatus::update(double delta) {
    // A delta of 1 stands for a sixtieth of a second, about 16.67 ms.
    const double ms = delta * 1000 / 60;
    if (isCounting) {
        advanceCount(delta / 60);
    }
    if (isFlashing) {
        advanceFlash(ms);
    }
    if (isCharging) {
        advanceCharging(ms);
    }
}

void UIStatus::bringToFront() {
    container->bringToFront();
}

std::int64_t UIStatus::shownCurrency() const {
    // Floor rounds down for negative amounts too, so -0.5 shows as -1.
    return static_cast<std::int64_t>(std::floor(displayCurrency));
}

// Moves the display by one step, or lands it exactly on the target when the rest fits in the step.
// At delta 1 the step is 500 / 60, about 8.33, so a change of 25 shows 8, then 16, and ends on the
// third tick.
void UIStatus::advanceCount(double seconds) {
    const double remaining = static_cast<double>(targetCurrency) - displayCurrency;
    const double step = COUNT_SPEED * seconds;
    const bool ends = std::abs(remaining) <= step + COUNT_TOLERANCE;
    // The action's own change has been counted, even when the count it joined goes on.
    const bool actionDue = ends || pendingActionDistance <= step + COUNT_TOLERANCE;
    // The count is settled before the action runs, so an action that starts a new change begins
    // from the final amount.
    if (ends) {
        displayCurrency = static_cast<double>(targetCurrency);
        currency = targetCurrency;
        isCounting = false;
    } else {
        displayCurrency += remaining > 0 ? step : -step;
        pendingActionDistance -= step;
    }
    // Cleared before it runs, so that it runs once even if it starts a new count.
    if (actionDue) {
        if (CountComplete done = std::exchange(onCountComplete, nullptr)) {
            done();
        }
    }
    // Drawn after the action, so the text reflects any amount the action has set.
    showCurrency();
}

void UIStatus::advanceFlash(double ms) {
    flashTimer += ms;
    if (!hasReached(flashTimer, FLASH_SPEED)) {
        return;
    }
    // Subtracting the interval rather than zeroing the timer carries the surplus into the next
    // step, which keeps the rhythm even at uneven frame rates. One call takes at most one step.
    flashTimer -= FLASH_SPEED;
    ++flashCount;
    if (flashCount >= FLASH_TIMES) {
        isFlashing = false;
        batteryText->setVisible(true);
    } else {
        // Odd steps hide the line and even ones show it: hidden at 1, 3 and 5, shown at 2 and 4,
        // and step 6 ends the blink with the line visible.
        batteryText->setVisible(flashCount % 2 == 0);
    }
}

void UIStatus::advanceCharging(double ms) {
    chargingAnimTimer += ms;
    if (!hasReached(chargingAnimTimer, CHARGING_ANIM_SPEED)) {
        return;
    }
    chargingAnimTimer -= CHARGING_ANIM_SPEED;
    // Wraps from the last frame to the first: 0, 1, 2, 3, 0.
    chargingAnimFrame = (chargingAnimFrame + 1) % static_cast<int>(CHARGING_FRAMES.size());
    showBattery();
}

void UIStatus::showCurrency() {
    currencyText->setText(currencyLabel(shownCurrency()));
}

void UIStatus::showBattery() {
    // Charging replaces only the bars; the percentage and the colour still follow the real level.
    const std::string bars = isCharging
                                 ? CHARGING_FRAMES[static_cast<std::size_t>(chargingAnimFrame)]
                                 : barsForLevel(batteryLevel);
    batteryText->setText(batteryLabel(bars, batteryLevel));
    batteryText->setFill(colorForLevel(batteryLevel));
}

std::string UIStatus::currencyLabel(std::int64_t amount) {
    // Through the unsigned type, so that the most negative amount has a magnitude too.
    const auto magnitude = static_cast<std::uint64_t>(amount);
    const std::string digits = std::to_string(amount < 0 ? 0 - magnitude : magnitude);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three. For 1234567 that is
        // before index 1, with 6 left, and index 4, with 3 left; the check on i keeps 123456 from
        // starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return std::string("[\u00A5$] ") + (amount < 0 ? "-" : "") + grouped;
}

std::string UIStatus::batteryLabel(const std::string& bars, int level) {
    return "[" + bars + "]" + std::to_string(level) + "%";
}

std::string UIStatus::barsForLevel(int level) {
    if (level >= 75) {
        return "||||";
    }
    if (level >= 50) {
        return "||| ";
    }
    if (level >= 25) {
        return "||  ";
    }
    // Only levels below 1 give four blanks, so a battery at 1% still shows one bar.
    return level >= 1 ? "|   " : "    ";
}

std::uint32_t UIStatus::colorForLevel(int level) {
    if (level >= 50) {
        return GREEN;
    }
    return level >= 25 ? YELLOW : RED;
}

}  // namespace game
