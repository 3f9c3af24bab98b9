// A run of the split mode: the frame's run with the splitter's state, and
// the hooks the run calls (split_run_hooks.cpp).
#pragma once

#include <string_view>

#include "core/utility_run.hpp"
#include "split/split_state.hpp"

class SplitRun final : public UtilityRun {
  public:
    SplitRun(const DeliverableOf<SplitRun>& fixed, platform::Platform machine,
             std::string_view tail)
        : UtilityRun(UtilityMode::SPLIT, fixed, machine, tail) {}

    // The preparation before the source opens (prepare_split, its refusals
    // through the error exit).
    RunCourse prepare() override;
    // Each record into a file of its own (extract_record).
    RunCourse handle_record() override;

    SplitState split;
};
