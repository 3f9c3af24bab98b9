// A run of the split mode: the frame's run with the splitter's state, and
// the routines the run calls.
#pragma once

#include <string_view>

#include "core/deliverable.hpp"
#include "core/utility_run.hpp"
#include "split/split_state.hpp"

class SplitRun final : public UtilityRun {
  public:
    SplitRun(const Deliverable& fixed, platform::Platform machine, std::string_view tail)
        : UtilityRun(fixed, machine, tail) {}

    SplitState split;
};

// The routines of SPLIT_ROUTINES, for a SplitRun.
bool prepare_split_routine(UtilityRun& run);
bool extract_record_routine(UtilityRun& run);

// The preparation before the source opens (prepare_split, its refusals
// through the error exit), then each record into a file (extract_record).
inline constexpr ModeRoutines SPLIT_ROUTINES{prepare_split_routine, extract_record_routine,
                                             nullptr};
