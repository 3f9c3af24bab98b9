// What a deliverable does: fixed when it is built, never changed at run time.
#pragma once

#include <cstdint>

namespace core {

enum class UtilityMode : std::uint8_t {
    TYPE_REPORT = 1,
    DISPLAY = 2,
    SPLIT = 3,
};

}  // namespace core
