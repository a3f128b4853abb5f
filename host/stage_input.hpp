#pragma once

#include "host/input_sink.hpp"

namespace engine {
class KeyDispatch;
class PointerRouter;
}  // namespace engine

namespace host {

// Hands the window's pointer and keys to the game's stage.
class stage_input final : public input_sink {
public:
    stage_input(engine::PointerRouter& pointer, engine::KeyDispatch& keys)
        : pointer_(pointer), keys_(keys) {}

    void pointer_down(double x, double y, unsigned buttons) override;
    void pointer_move(double x, double y) override;
    void pointer_leave() override;
    void key_down(std::string_view name) override;
    bool wants_hand_cursor() const override;

private:
    engine::PointerRouter& pointer_;
    engine::KeyDispatch& keys_;
};

}  // namespace host
