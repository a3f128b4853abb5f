#pragma once

namespace host {

// SIGHUP (the session ends) and SIGQUIT end the event loop as SIGTERM and SIGINT do (SDL turns
// those two into a quit event), so the exit writes still run. A signal the process was started
// with ignored (nohup) stays ignored.
class quit_signals {
public:
    // Installs the handlers; call once, early in main().
    static void install();
    // True once one of the signals has arrived.
    static bool received();
};

}  // namespace host
