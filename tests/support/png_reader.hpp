// Reads back an indexed PNG file, for the tests of what the viewer writes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

struct PngPicture {
    std::string error;  // empty when the file was read
    int width = 0;
    int height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<std::uint8_t> pixels;  // one index per pixel, line by line
    std::uint32_t pixels_per_unit_x = 0;
    std::uint32_t pixels_per_unit_y = 0;
    // The text chunks: keyword, text (UTF-8 from iTXt, bytes from tEXt),
    // and whether it came in an iTXt chunk.
    struct Text {
        std::string keyword;
        std::string text;
        bool international = false;
    };
    std::vector<Text> texts;
    // The text of `keyword`, empty when there is none.
    [[nodiscard]] std::string text(const std::string& keyword) const;
};

PngPicture read_png(const std::filesystem::path& path);

}  // namespace fixture
