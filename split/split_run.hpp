// A run of the split mode: the frame's run with the splitter's state.
#pragma once

#include <string_view>

#include "core/utility_run.hpp"
#include "split/split_state.hpp"

class SplitRun final : public UtilityRun {
  public:
    SplitRun(const Deliverable& fixed, platform::Platform machine, std::string_view tail)
        : UtilityRun(fixed, machine, tail) {}

    SplitState split;
};
