// The video environment probe: which display controllers and adapter BIOS
// answer, the current video mode and its display memory, the cursor of
// every page, and whether a multitasker hands out another screen buffer.
#pragma once

#include "platform/pc.hpp"
#include "videoprobe/video_environment.hpp"

// Fills `env`. Every register and memory byte written for a test gets its
// old value back; only the CRT controllers' index registers are left
// selecting register 0x0F.
void probe_video_environment(platform::Pc& pc, VideoEnvironment& env);
