// Which BIOS graphics modes the hardware can show, found once per run before
// the first picture.
#pragma once

#include "core/picture_kinds.hpp"  // the CAPS_MODE_ bits
#include "display/display_state.hpp"

class DisplayRun;

// Sets `caps.display_caps` from the BIOS functionality table, or from the
// video environment probe where that table is missing (and, on the PS/2
// models 25 and 30, in addition to it). Works in the run's ScratchBuffer.
void detect_display_caps(DisplayRun& run, DisplayCaps& caps);
