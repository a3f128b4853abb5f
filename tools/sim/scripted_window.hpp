#pragma once

#include "host/window_ops.hpp"

namespace sim {

class EventLog;

// The game window as the runner plays it: every operation is logged instead of performed.
// Closing it ends the run.
class ScriptedWindow : public host::window_ops {
public:
    explicit ScriptedWindow(EventLog& log) : events(log) {}

    void start_dragging() override;
    void close() override;
    void set_always_on_top(bool on_top) override;
    bool is_always_on_top() const override;

    bool closed() const { return isClosed; }

private:
    EventLog& events;
    bool onTop = false;
    bool isClosed = false;
};

}  // namespace sim
