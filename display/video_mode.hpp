// The screen's video mode on the display path: the picture's mode before it
// is drawn, text mode again for the messages and at the end of the run.
#pragma once

class DisplayRun;

// Puts the screen into the mode of `display_kind` unless it is there.
void set_picture_video_mode(DisplayRun& run);
// Puts the screen back into text mode unless it is there.
void restore_text_mode(DisplayRun& run);
