// A contact sheet as the bytes of a PNG file: indexed where its colours
// are 256 or fewer, otherwise RGB.
#pragma once

#include <cstdint>
#include <vector>

#include "viewer/picture_scaling.hpp"

namespace viewer {

// Empty when libpng fails (no memory).
std::vector<std::uint8_t> sheet_png(const RgbImage& sheet);

}  // namespace viewer
