// The simulated screen as an indexed PNG file: one pixel per attribute value
// or colour register, the palette the screen shows them through, and the
// pixel aspect of a 4:3 monitor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sim/pc/video_adapter.hpp"

namespace viewer {

// Pixels per unit across and down that make the picture fill a 4:3 area
// (the pHYs chunk, unit unknown).
struct PixelAspect {
    std::uint32_t across = 0;
    std::uint32_t down = 0;
};
PixelAspect screen_pixel_aspect(int width, int height);

// Where a picture comes from, told in the text chunks of its PNG file.
struct PngProvenance {
    std::string software;             // "reelview 1.0.0"
    std::string capture;              // the capture's file name, "FILM.CAP"
    int picture = 0;                  // its place among the capture's pictures, from 1
    int pictures = 0;                 // the pictures of the capture
    std::uint32_t record_offset = 0;  // of its record, in bytes from the start
    std::string hardware;             // the simulated PC, "ati"
    std::uint32_t missing_bytes = 0;  // of its record, cut short by the end of the capture
};

// NATIVE: one PNG pixel per screen pixel, with the pixel aspect in pHYs.
// SQUARE: lines repeated to the height that makes the pixels square on a
// 4:3 screen, for viewers that ignore pHYs.
enum class PixelShape : std::uint8_t { NATIVE, SQUARE };

// The screen with square pixels: 640x200 and 640x350 become 640x480,
// 320x200 becomes 320x240. Line y of the result is line
// floor((y + 1/2) * height / new height) of the screen (the nearest line),
// so every pixel keeps its colour index and no colour is mixed.
platform::sim::ScreenImage square_pixels(const platform::sim::ScreenImage& screen);

// The whole PNG file of `screen`: palette colour type, 4 bits a pixel for
// up to 16 colours and 8 for more, the text chunks of `provenance`, and
// the pixel aspect. Gives an empty vector when libpng fails (no memory) or
// the screen shows no picture.
std::vector<std::uint8_t> encode_png(const platform::sim::ScreenImage& screen,
                                     const PngProvenance& provenance, PixelShape shape);

// Writes `bytes` to `path`: under a temporary name in the same folder
// first, which takes the final name only once the file is whole. Whatever
// fails, and whatever signal ends the program meanwhile, the temporary file
// goes again and nothing cut short stands under the final name. Replacing a
// file replaces its directory entry, never the file a link there points to.
// With `overwrite` false an existing entry is left alone and the call fails.
// Gives an empty string on success, otherwise what went wrong (the system's
// reason, such as "No space left on device").
std::string save_png(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path,
                     bool overwrite);

// encode_png, then save_png.
std::string write_png(const platform::sim::ScreenImage& screen, const PngProvenance& provenance,
                      PixelShape shape, const std::filesystem::path& path, bool overwrite);

}  // namespace viewer
