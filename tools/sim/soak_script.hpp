#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "engine/random/random_source.hpp"
#include "engine/scene/point.hpp"

namespace sim {

// Writes a seeded random script of a long session, for soak runs: START on the title, then,
// until the asked virtual time has passed, typing bursts and pauses of the lengths people
// type and rest, shop visits with purchases, room visits with the power cell, the radio and
// games of the mini-game, the settings overlay, the sound button and the pointer hovering;
// at the end a snapshot and the close button. The same seed gives the same script.
class SoakScript {
public:
    SoakScript(std::uint64_t seed, std::ostream& out);

    // Writes the script of a session of `hours` of virtual time.
    void write(double hours);

    // The virtual time the lines written so far let pass, in ms.
    double elapsedMs() const { return elapsed; }

private:
    void typing();
    void shop();
    void room();
    void miniGame();
    void settings();
    void hover();
    // Leaves the mini-game, the room or the shop, if one is open.
    void backToStreet();

    double uniform(double low, double high);
    bool chance(double probability);
    void wait(double ms);
    void press(engine::Point point);
    void key(std::string_view name);

    engine::RandomSource random;
    std::ostream& out;
    double elapsed = 0;
};

}  // namespace sim
