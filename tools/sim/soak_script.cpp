#include "tools/sim/soak_script.hpp"

#include <array>
#include <cmath>

namespace sim {

namespace {

using engine::Point;

// Where the controls are pressed, in screen pixels.
constexpr Point TITLE_START{120, 157};
constexpr Point ROOM_BUTTON{85, 178};
constexpr Point SHOP_BUTTON{155, 178};
constexpr Point SOUND_BUTTON{226, 178};
constexpr Point SETTINGS_ICON{16, 176};
constexpr Point CLOSE_BUTTON{226, 14};
// The room's and the shop's exit buttons lie in the same place.
constexpr Point SCENE_EXIT{33, 39};
constexpr Point SHOP_LEFT{50, 77};
constexpr Point SHOP_RIGHT{190, 77};
constexpr Point SHOP_BUY{120, 155};
constexpr Point POWER_CELL{72, 122};
constexpr Point RADIO{95, 105};
constexpr Point PC{41, 108};
constexpr std::array DECORATIONS{Point{197, 130}, Point{66, 110}, Point{75, 176}};
constexpr Point TETRIS_START{120, 106};
constexpr Point TETRIS_RETRY{120, 111};
constexpr Point TETRIS_EXIT{33, 17};
constexpr Point SOUND_SWITCH{168, 63};
constexpr Point ON_TOP_SWITCH{168, 119};
// The volume slider's row; presses a little beyond either end of its track give 0 and 1.
constexpr double VOLUME_Y = 91;
constexpr double VOLUME_LEFT = 144;
constexpr double VOLUME_RIGHT = 216;

constexpr std::array TETRIS_KEYS{"ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Space"};

constexpr double SECOND = 1000;
constexpr double MINUTE = 60 * SECOND;
constexpr double HOUR = 60 * MINUTE;

}  // namespace

SoakScript::SoakScript(std::uint64_t seed, std::ostream& target) : random(seed), out(target) {}

void SoakScript::write(double hours) {
    out << "# A soak session of " << hours << " virtual hours.\n";
    press(TITLE_START);
    wait(2 * SECOND);
    while (elapsed < hours * HOUR) {
        const double pick = random.next();
        if (pick < 0.5) {
            typing();
        } else if (pick < 0.62) {
            shop();
        } else if (pick < 0.78) {
            room();
        } else if (pick < 0.88) {
            settings();
        } else if (pick < 0.93) {
            press(SOUND_BUTTON);
            wait(uniform(0.5 * SECOND, 5 * SECOND));
        } else {
            hover();
        }
    }
    out << "state\n";
    press(CLOSE_BUTTON);
}

// A burst of typing, mostly short, sometimes long, then a pause that is now and then a long
// break away from the desk.
void SoakScript::typing() {
    backToStreet();
    out << "activity true\n";
    wait(chance(0.6) ? uniform(5 * SECOND, MINUTE) : uniform(MINUTE, 15 * MINUTE));
    out << "activity false\n";
    const double kind = random.next();
    if (kind < 0.5) {
        wait(uniform(SECOND, 10 * SECOND));
    } else if (kind < 0.85) {
        wait(uniform(10 * SECOND, 5 * MINUTE));
    } else {
        wait(uniform(5 * MINUTE, 45 * MINUTE));
    }
}

// The greeting takes up to 2.3 s; then the carousel is browsed and its BUY pressed.
void SoakScript::shop() {
    backToStreet();
    press(SHOP_BUTTON);
    wait(uniform(2.5 * SECOND, 4 * SECOND));
    for (int steps = 1 + int(random.next() * 8); steps > 0; --steps) {
        const double pick = random.next();
        press(pick < 0.35 ? SHOP_RIGHT : pick < 0.55 ? SHOP_LEFT : SHOP_BUY);
        wait(uniform(0.3 * SECOND, 3 * SECOND));
    }
    press(SCENE_EXIT);
    wait(uniform(0.5 * SECOND, 2 * SECOND));
}

// Uses what stands in the room: the power cell, the radio (listened to for a while), the
// decorations and the PC's mini-game; the room recharges stamina meanwhile.
void SoakScript::room() {
    backToStreet();
    press(ROOM_BUTTON);
    wait(uniform(SECOND, 3 * SECOND));
    for (int steps = 1 + int(random.next() * 4); steps > 0; --steps) {
        const double pick = random.next();
        if (pick < 0.3) {
            press(POWER_CELL);
            wait(uniform(0.5 * SECOND, 3 * SECOND));
        } else if (pick < 0.6) {
            press(RADIO);
            wait(uniform(2 * SECOND, 3 * MINUTE));
        } else if (pick < 0.75) {
            press(DECORATIONS[std::size_t(random.next() * DECORATIONS.size())]);
            wait(uniform(0.5 * SECOND, 2 * SECOND));
        } else {
            miniGame();
        }
    }
    press(SCENE_EXIT);
    wait(uniform(0.5 * SECOND, 2 * SECOND));
}

// One or two games, with keys at a player's pace; RETRY is pressed after a game that ended.
void SoakScript::miniGame() {
    press(PC);
    wait(uniform(0.5 * SECOND, 1.5 * SECOND));
    press(TETRIS_START);
    for (int games = 1 + int(random.next() * 2); games > 0; --games) {
        for (double played = 0, length = uniform(20 * SECOND, 4 * MINUTE); played < length;) {
            key(TETRIS_KEYS[std::size_t(random.next() * TETRIS_KEYS.size())]);
            const double pause = uniform(80, 700);
            wait(pause);
            played += pause;
        }
        press(TETRIS_RETRY);
        wait(uniform(0.5 * SECOND, 2 * SECOND));
    }
    press(TETRIS_EXIT);
    wait(uniform(0.5 * SECOND, 1.5 * SECOND));
}

// Opens the overlay, changes one to three settings, and closes it on its dim background.
void SoakScript::settings() {
    press(SETTINGS_ICON);
    wait(uniform(0.3 * SECOND, SECOND));
    for (int changes = 1 + int(random.next() * 3); changes > 0; --changes) {
        const double pick = random.next();
        if (pick < 0.3) {
            press(SOUND_SWITCH);
        } else if (pick < 0.8) {
            press({uniform(VOLUME_LEFT, VOLUME_RIGHT), VOLUME_Y});
        } else {
            press(ON_TOP_SWITCH);
        }
        wait(uniform(0.3 * SECOND, 2 * SECOND));
    }
    press(SETTINGS_ICON);
    wait(uniform(0.3 * SECOND, SECOND));
}

// The pointer comes over a scene button and leaves it again.
void SoakScript::hover() {
    const Point button = chance(0.5) ? ROOM_BUTTON : SHOP_BUTTON;
    out << "move " << button.x << ' ' << button.y << '\n';
    wait(uniform(0.2 * SECOND, 3 * SECOND));
    out << "move " << button.x << ' ' << button.y - 40 << '\n';
    wait(uniform(0.2 * SECOND, 3 * SECOND));
}

void SoakScript::backToStreet() {
    press(TETRIS_EXIT);
    press(SCENE_EXIT);
    wait(SECOND);
}

double SoakScript::uniform(double low, double high) {
    return low + random.next() * (high - low);
}

bool SoakScript::chance(double probability) {
    return random.next() < probability;
}

void SoakScript::wait(double ms) {
    const long long whole = std::llround(ms);
    out << "wait " << whole << '\n';
    elapsed += double(whole);
}

void SoakScript::press(Point point) {
    out << "press " << std::lround(point.x) << ' ' << std::lround(point.y) << '\n';
}

void SoakScript::key(std::string_view name) {
    out << "key " << name << '\n';
}

}  // namespace sim
