#pragma once

#include <deque>
#include <initializer_list>

#include "engine/random/random_source.hpp"

namespace game::testing {

// Draws chosen by the test, in order; once they run out, every draw is `otherwise`.
class ScriptedRandom : public engine::RandomSource {
public:
    explicit ScriptedRandom(double otherwiseDraw = 0.99)
        : engine::RandomSource(1), otherwise(otherwiseDraw) {}

    void queue(std::initializer_list<double> draws) { script.insert(script.end(), draws); }
    void setOtherwise(double draw) { otherwise = draw; }
    std::size_t drawsTaken() const { return taken; }

    double next() override {
        ++taken;
        if (script.empty()) {
            return otherwise;
        }
        const double draw = script.front();
        script.pop_front();
        return draw;
    }

private:
    std::deque<double> script;
    double otherwise;
    std::size_t taken = 0;
};

}  // namespace game::testing
