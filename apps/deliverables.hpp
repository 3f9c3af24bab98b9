// The three programs as their entry files fix them: mode, banner, usage and
// the mode's routines. The web page runs the same deliverables.
#pragma once

#include "core/deliverable.hpp"
#include "display/display_mode.hpp"
#include "split/split_mode.hpp"
#include "typeinfo/picture_type.hpp"

// IMGKIND: one line with the format, resolution and colours of a picture file.
inline constexpr Deliverable IMGKIND{
    UtilityMode::TYPE_REPORT,
    "\rVistaloom Live! Get Picture Type Utility\r\n\xF4",
    "     The required format is:\r\n\n"
    "          IMGKIND filename\r\n\n\xF4",
    TYPE_REPORT_ROUTINES,
};

// REELSNIP: each picture record of a capture file into a file of its own.
inline constexpr Deliverable REELSNIP{
    UtilityMode::SPLIT,
    "\rVistaloom Live! Break .CAP File Utility\r\n\xF4",
    "     The required format is:\r\n\n"
    "          REELSNIP source_filename target_filename(with 6 char. max.)\r\n\n\xF4",
    SPLIT_ROUTINES,
};

// REELVIEW: the pictures of a capture file shown again, as the display path
// showed them, on a simulated PC.
inline constexpr Deliverable REELVIEW{
    UtilityMode::DISPLAY,
    "\rVistaloom Live! Show .CAP File Utility\r\n\xF4",
    "     The required format is:\r\n\n"
    "          REELVIEW [--hardware NAME] [--png DIR [--force]] filename\r\n\n\xF4",
    DISPLAY_ROUTINES,
};
