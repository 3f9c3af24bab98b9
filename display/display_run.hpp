// A run of the display mode: the frame's run with the PC it shows the
// pictures on and the display path's state, and the routines the run calls.
#pragma once

#include <string_view>

#include "core/deliverable.hpp"
#include "core/utility_run.hpp"
#include "display/display_state.hpp"
#include "platform/pc.hpp"

class DisplayRun final : public UtilityRun {
  public:
    DisplayRun(const Deliverable& fixed, platform::Platform machine, platform::Pc& hardware,
               std::string_view tail)
        : UtilityRun(fixed, machine, tail), pc(hardware) {}

    platform::Pc& pc;
    DisplayState display;
};

// The routines of DISPLAY_ROUTINES, for a DisplayRun.
bool display_record_routine(UtilityRun& run);
void text_mode_routine(UtilityRun& run);

// Each record shown (display_record); every message on a text screen
// (restore_text_mode).
inline constexpr ModeRoutines DISPLAY_ROUTINES{nullptr, display_record_routine, text_mode_routine};
