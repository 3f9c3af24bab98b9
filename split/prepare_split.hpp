// The split preparation: before the record loop, make sure the source opens
// and the target makes a name, show where the pictures go and ask on.
#pragma once

#include <cstdint>
#include <optional>

#include "core/message_text.hpp"

namespace split {

class SplitRun;

enum class SplitPreparation : std::uint8_t {
    GO_ON,        // the user answered yes
    END_QUIETLY,  // the user answered no
    ERROR_EXIT,   // `message` ends the run through the error exit
};

struct PreparationResult {
    SplitPreparation outcome;
    std::optional<core::MessageText> message;
};

// Test open of the source, the target into the first output name, and the
// continue prompt. Leaves nothing open and creates nothing.
PreparationResult prepare_split(SplitRun& run);

}  // namespace split
