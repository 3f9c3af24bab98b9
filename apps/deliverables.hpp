// The three programs as their entry files fix them: banner, usage and the
// run type of their mode. The web page runs the same deliverables.
#pragma once

#include "core/deliverable.hpp"
#include "display/display_run.hpp"
#include "split/split_run.hpp"
#include "typeinfo/type_report_run.hpp"

namespace apps {

// IMGKIND: one line with the format, resolution and colours of a picture file.
inline constexpr core::DeliverableOf<typeinfo::TypeReportRun> IMGKIND{{
    "\rVistaloom Live! Get Picture Type Utility\r\n\xF4",
    "     The required format is:\r\n\n"
    "          IMGKIND filename\r\n\n\xF4",
}};

// REELSNIP: each picture record of a capture file into a file of its own.
inline constexpr core::DeliverableOf<split::SplitRun> REELSNIP{{
    "\rVistaloom Live! Break .CAP File Utility\r\n\xF4",
    "     The required format is:\r\n\n"
    "          REELSNIP source_filename target_filename(with 6 char. max.)\r\n\n\xF4",
}};

// REELVIEW: the pictures of a capture file shown again, as the display path
// showed them, on a simulated PC.
inline constexpr core::DeliverableOf<display::DisplayRun> REELVIEW{{
    "\rVistaloom Live! Show .CAP File Utility\r\n\xF4",
    "     The required format is:\r\n\n"
    "          REELVIEW [--hardware NAME] [--png DIR [--force]] filename\r\n\n\xF4",
}};

}  // namespace apps
