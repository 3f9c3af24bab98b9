// The record routine of the display mode: which kind of picture a record
// holds, whether the hardware can show it, the mode switch, the decode and
// transfer, the key wait and the way back to text mode.
#pragma once

#include "core/message_text.hpp"
#include "core/utility_run.hpp"

class DisplayRun;

inline constexpr MessageText MSG_CANNOT_DISPLAY_WITH_HARDWARE{
    "Cannot display this picture with your\r\ngraphics hardware.\r\n\n\xF4"};
inline constexpr MessageText MSG_CANNOT_DISPLAY_FORMAT{
    "Cannot display this picture format\r\n\n\xF4"};

// Shows the record in `record_header`, whose body follows in the source.
// STOP when the record is not displayable and the run has to stop.
RunCourse display_record(DisplayRun& run);
