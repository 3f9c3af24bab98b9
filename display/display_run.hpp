// A run of the display mode: the frame's run with the PC it shows the
// pictures on and the display path's state.
#pragma once

#include <string_view>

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
