#pragma once

#include <string>
#include <vector>

#include "game/game_state.hpp"
#include "game/parts/ambient_layer.hpp"
#include "game/parts/front_control.hpp"

namespace game::testing {

// A layer or control that writes "<name> <what>" into a log shared with its siblings, so a
// test sees the order in which the controller reached them.
class RecordingPart : public AmbientLayer, public FrontControl {
public:
    RecordingPart(std::string partName, std::vector<std::string>& sharedLog)
        : name(std::move(partName)), log(sharedLog) {}

    void setState(GameState state) override {
        log.push_back(name + " " + std::string(toString(state)));
    }
    void update(double) override { log.push_back(name + " update"); }
    void bringToFront() override { log.push_back(name); }

private:
    std::string name;
    std::vector<std::string>& log;
};

}  // namespace game::testing
