// The routines through which the frame's run drives the display mode.
#pragma once

#include "core/deliverable.hpp"

class UtilityRun;

// The routines of DISPLAY_ROUTINES, for a DisplayRun.
bool display_record_routine(UtilityRun& run);
void text_mode_routine(UtilityRun& run);

// Each record shown (display_record); every message on a text screen
// (restore_text_mode).
inline constexpr ModeRoutines DISPLAY_ROUTINES{nullptr, display_record_routine, text_mode_routine};
