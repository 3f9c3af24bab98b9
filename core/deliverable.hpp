// What one program fixes when it is built: its mode, banner and usage text,
// and the routines of its mode, which the run calls.
#pragma once

#include "core/message_text.hpp"
#include "core/utility_mode.hpp"

class UtilityRun;

// The routines a mode gives the run. Each is handed the run its mode made
// (the mode's own run type, which holds the mode's state).
struct ModeRoutines {
    // Before the source opens; false when the run ends there, the routine
    // having said why. Without one the run goes on.
    bool (*prepare)(UtilityRun& run) = nullptr;
    // The record in `record_header`, whose body follows in the source; true
    // (stop_run) when the run is to end at once.
    bool (*handle_record)(UtilityRun& run) = nullptr;
    // Before every byte of a message, its terminator included, and when a
    // key wait ends the run.
    void (*before_message)(UtilityRun& run) = nullptr;
};

struct Deliverable {
    UtilityMode mode;
    MessageText banner;
    MessageText usage;
    ModeRoutines routines;
};
