// The routines through which the frame's run drives the split mode.
#pragma once

#include "core/deliverable.hpp"

class UtilityRun;

// The routines of SPLIT_ROUTINES, for a SplitRun.
bool prepare_split_routine(UtilityRun& run);
bool extract_record_routine(UtilityRun& run);

// The preparation before the source opens (prepare_split, its refusals
// through the error exit), then each record into a file (extract_record).
inline constexpr ModeRoutines SPLIT_ROUTINES{prepare_split_routine, extract_record_routine,
                                             nullptr};
