/*
 * Writes each window call to the event log and keeps just the flags that later queries read back.
 */
#include "tools/sim/scripted_window.hpp"

#include "tools/sim/event_log.hpp"

namespace sim {

void ScriptedWindow::start_dragging() {
    events.write("host", {{"call", "startDragging"}});
}

void ScriptedWindow::close() {
    events.write("host", {{"call", "close"}});
    isClosed = true;
}

void ScriptedWindow::set_always_on_top(bool on_top) {
    events.write("host", {{"call", "setAlwaysOnTop"}, {"value", on_top}});
    onTop = on_top;
}

// Reports the last value set, or false before any.
bool ScriptedWindow::is_always_on_top() const {
    events.write("host", {{"call", "isAlwaysOnTop"}});
    return onTop;
}

}  // namespace sim
