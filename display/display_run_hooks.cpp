// The hooks of the display run: they call the display path, whose files take
// the run, so they live apart from the run's class.

#include "display/display_driver.hpp"
#include "display/display_run.hpp"
#include "display/video_mode.hpp"

RunCourse DisplayRun::handle_record() {
    return display_record(*this);
}

void DisplayRun::before_message() {
    restore_text_mode(*this);
}
