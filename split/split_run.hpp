// A run of the split mode: the frame's run with the splitter's state, and
// the hooks the run calls (split_run_hooks.cpp).
#pragma once

#include <string_view>

#include "core/utility_run.hpp"
#include "split/split_state.hpp"

namespace split {

class SplitRun final : public core::UtilityRun {
  public:
    SplitRun(const core::DeliverableOf<SplitRun>& fixed, platform::Platform machine,
             std::string_view tail)
        : UtilityRun(core::UtilityMode::SPLIT, fixed, machine, tail) {}

    // The preparation before the source opens (prepare_split, its refusals
    // through the error exit).
    core::RunCourse prepare() override;
    // Each record into a file of its own (extract_record).
    core::RunCourse handle_record() override;

    SplitState split;
};

}  // namespace split
