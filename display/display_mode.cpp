/*
 * Adapts the display path to plain function pointers; the reference casts throw std::bad_cast for
 * any other run.
 */
#include "display/display_mode.hpp"

#include "display/display_driver.hpp"
#include "display/display_run.hpp"
#include "display/video_mode.hpp"

bool display_record_routine(UtilityRun& run) {
    return display_record(dynamic_cast<DisplayRun&>(run));
}

void text_mode_routine(UtilityRun& run) {
    restore_text_mode(dynamic_cast<DisplayRun&>(run));
}
