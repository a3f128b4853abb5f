#pragma once

#include "host/dialog_request.hpp"

namespace host {

// SDL's message box, shown by this program in a process of its own (see dialog_runner) where
// the desktop has no dialog program: it blocks the thread that shows it until it is answered.
class native_dialogs {
public:
    // The process's exit status: CONFIRMED when the confirm button was chosen, CANCELLED when
    // the cancel button was or the box was closed, FAILED when it could not be shown.
    static int show(const dialog_request& request);

    static constexpr int CONFIRMED = 0;
    static constexpr int CANCELLED = 1;
    static constexpr int FAILED = 2;
};

}  // namespace host
