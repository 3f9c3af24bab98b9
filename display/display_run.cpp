/*
 * Forwards the run's virtual hooks to the display path's free functions.
 */
#include "display/display_run.hpp"

#include "display/display_driver.hpp"

RunCourse DisplayRun::handle_record() {
    return display_record(*this);
}

void DisplayRun::before_message() {
    restore_text_mode(*this);
}
