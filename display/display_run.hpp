// A run of the display mode: the frame's run with the PC it shows the
// pictures on and the display path's state, and the hooks the run calls
// (display_run_hooks.cpp).
#pragma once

#include <string_view>

#include "core/utility_run.hpp"
#include "display/display_state.hpp"
#include "platform/pc.hpp"

class DisplayRun final : public UtilityRun {
  public:
    DisplayRun(const DeliverableOf<DisplayRun>& fixed, platform::Platform machine,
               platform::Pc& hardware, std::string_view tail)
        : UtilityRun(UtilityMode::DISPLAY, fixed, machine, tail), pc(hardware) {}

    // Each record shown (display_record).
    RunCourse handle_record() override;
    // Every message on a text screen (restore_text_mode).
    void before_message() override;

    platform::Pc& pc;
    DisplayState display;
};
