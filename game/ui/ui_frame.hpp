#pragma once

namespace engine {
struct App;
class Container;
}  // namespace engine

namespace game {

class Host;

// The close button in the top-right corner: a press of any pointer button asks the host to
// close the window, without confirmation; nothing is saved here.
class UIFrame {
public:
    UIFrame(engine::App& app, Host& host);
    UIFrame(const UIFrame&) = delete;
    UIFrame& operator=(const UIFrame&) = delete;

    // Builds the button and adds it on top of the stage.
    void init();
    void bringToFront();

private:
    engine::App& app;
    Host& host;
    engine::Container* container = nullptr;
};

}  // namespace game
