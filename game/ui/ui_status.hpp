#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
struct App;
class Container;
class Text;
}  // namespace engine

namespace game {

class SoundManager;

// The read-out in the top-left corner: the money, counted towards each change with a coin
// sound, and the battery with its bars, colour, charging cycle and low-battery blink. It shows
// what it is told and keeps no game rules. Game thread only.
class UIStatus {
public:
    using CountComplete = std::function<void()>;

    static constexpr double COUNT_SPEED = 500;
    static constexpr double CHARGING_ANIM_SPEED = 300;
    static constexpr double FLASH_SPEED = 100;
    static constexpr int FLASH_TIMES = 6;

    static constexpr const char* GET_COINS_SOUND = "./assets/sound/get_coins.mp3";
    static constexpr const char* LOSE_COINS_SOUND = "./assets/sound/lose_coins.mp3";

    explicit UIStatus(engine::App& app);
    UIStatus(const UIStatus&) = delete;
    UIStatus& operator=(const UIStatus&) = delete;

    void setSoundManager(SoundManager& manager) { soundManager = &manager; }
    // Adds the two lines, showing 0 and a full green battery, on top of the stage.
    void init();

    // Shows the amount at once, without counting or sound.
    void setCurrency(std::int64_t amount);
    // Counts the shown amount by `change` at COUNT_SPEED units a second and plays the coin
    // sound; `onComplete` replaces any pending action and runs once, when the count ends or
    // once this change's own length has been counted, whichever comes first: an earlier long
    // count never holds it back.
    void animateCurrencyChange(std::int64_t change, CountComplete onComplete = {});
    // Takes a whole percentage, held to [0, 100].
    void setBattery(int level);
    void setCharging(bool charging);
    // Starts, or restarts, the blink of the battery line.
    void flashLowBattery();
    void update(double delta);
    void bringToFront();

    // What the lines show: the amount rounded down, and the battery level.
    std::int64_t shownCurrency() const;
    int battery() const { return batteryLevel; }
    bool counting() const { return isCounting; }
    const engine::Text& currencyLine() const { return *currencyText; }
    const engine::Text& batteryLine() const { return *batteryText; }

    // "[¥$] " and the amount with its digits grouped by three: "[¥$] 1,234,567".
    static std::string currencyLabel(std::int64_t amount);
    // "[", four bar characters, "]", the level and "%": "[|   ]7%".
    static std::string batteryLabel(const std::string& bars, int level);
    static std::string barsForLevel(int level);
    static std::uint32_t colorForLevel(int level);

private:
    void advanceCount(double seconds);
    void advanceFlash(double ms);
    void advanceCharging(double ms);
    void showCurrency();
    void showBattery();

    engine::App& app;
    SoundManager* soundManager = nullptr;
    engine::Container* container = nullptr;
    engine::Text* currencyText = nullptr;
    engine::Text* batteryText = nullptr;

    std::int64_t currency = 0;
    double displayCurrency = 0;
    std::int64_t targetCurrency = 0;
    bool isCounting = false;
    CountComplete onCountComplete;
    // The units still to count before the pending action runs.
    double pendingActionDistance = 0;

    int batteryLevel = 100;
    bool isCharging = false;
    int chargingAnimFrame = 0;
    double chargingAnimTimer = 0;
    bool isFlashing = false;
    int flashCount = 0;
    double flashTimer = 0;
};

}  // namespace game
