#pragma once

namespace game {

// A control that must stay above the scenes (close button, sound button, settings icon).
class FrontControl {
public:
    virtual ~FrontControl() = default;
    virtual void bringToFront() = 0;
};

}  // namespace game
