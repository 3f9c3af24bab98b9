// What one program fixes when it is built: its mode, banner and usage text.
#pragma once

#include "core/message_text.hpp"
#include "core/utility_mode.hpp"

struct Deliverable {
    UtilityMode mode;
    MessageText banner;
    MessageText usage;
};
