// The simulated screen as an indexed PNG file: one pixel per attribute value
// or colour register, the palette the screen shows them through, and the
// pixel aspect of a 4:3 monitor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/sim/pc/video_adapter.hpp"

namespace viewer {

// Pixels per unit across and down that make the picture fill a 4:3 area
// (the pHYs chunk, unit unknown).
struct PixelAspect {
    std::uint32_t across = 0;
    std::uint32_t down = 0;
};
PixelAspect screen_pixel_aspect(int width, int height);

// Writes `screen` to `path`. With `overwrite` false an existing file is left
// alone and the call fails. Gives an empty string on success, otherwise what
// went wrong.
std::string write_png(const platform::sim::ScreenImage& screen, const std::filesystem::path& path,
                      bool overwrite);

}  // namespace viewer
