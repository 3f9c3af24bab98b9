// How a run ended, for the program's exit status. The frame and the modes
// note it beside what they print; nothing a run prints depends on it.
#pragma once

#include <cstdint>

namespace core {

enum class RunOutcome : std::uint8_t {
    DONE,    // did what was asked, or the user's answer stopped it
    FAILED,  // the error exit, a refused picture, records left unsaved
    USAGE,   // the usage text
};

}  // namespace core
