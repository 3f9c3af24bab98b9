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

// Writes `screen` to `path`: under a temporary name in the same folder
// first, which takes the final name only once the file is whole. Whatever
// fails, and whatever signal ends the program meanwhile, the temporary file
// goes again and nothing cut short stands under the final name. Replacing a
// file replaces its directory entry, never the file a link there points to.
// With `overwrite` false an existing entry is left alone and the call fails.
// Gives an empty string on success, otherwise what went wrong (the system's
// reason, such as "No space left on device").
std::string write_png(const platform::sim::ScreenImage& screen, const std::filesystem::path& path,
                      bool overwrite);

}  // namespace viewer
