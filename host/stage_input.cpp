/*
 * Forwards the window's pointer and key input to the engine's router and key dispatch, which are
 * held by reference and must outlive it.
 */
#include "host/stage_input.hpp"

#include "engine/scene/key_dispatch.hpp"
#include "engine/scene/pointer_router.hpp"

namespace host {

void stage_input::pointer_down(double x, double y, unsigned buttons) {
    pointer_.pointerDown({x, y, buttons});
}

void stage_input::pointer_move(double x, double y) {
    pointer_.pointerMove(x, y);
}

void stage_input::pointer_leave() {
    pointer_.pointerLeave();
}

void stage_input::key_down(std::string_view name) {
    keys_.keyDown(name);
}

// Asks the router each time; no cursor state is kept here.
bool stage_input::wants_hand_cursor() const {
    return pointer_.cursor() == engine::Cursor::Pointer;
}

}  // namespace host
