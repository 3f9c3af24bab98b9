// What the reelview end-to-end tests share: the texts it prints, the
// pictures they show it and how they run it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/fixtures.hpp"
#include "fixtures/picture_encoder.hpp"
#include "tests/support/host_process.hpp"

namespace reelview_e2e {

using fixture::Bytes;
using fixture::Image;
using fixture::TempFolder;

inline const std::string OPENING =
    "\rVistaloom Live! Show .CAP File Utility\r\n"
    "Linux host edition, built from the DOS code of the utilities.\r\n\n";
inline const std::string HARDWARE_MESSAGE =
    "Cannot display this picture with your\r\ngraphics hardware.\r\n\n";

using Colour = std::array<std::uint8_t, 3>;

// The colour of 6-bit DAC levels in a PNG file: round(v * 255 / 63).
inline Colour png_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const auto eight_bit = [](std::uint8_t level) {
        return static_cast<std::uint8_t>((level * 255 + 31) / 63);
    };
    return {eight_bit(red), eight_bit(green), eight_bit(blue)};
}

// The register, and so the PNG palette entry, each of a planar picture's 16
// colours goes to.
constexpr std::array<std::uint8_t, 16> REGISTER_OF_COLOUR = {
    0x0F, 0x00, 0x09, 0x06, 0x0A, 0x05, 0x0B, 0x04, 0x07, 0x08, 0x01, 0x0E, 0x02, 0x0D, 0x03, 0x0C};

inline Bytes palette_block(std::uint8_t seed) {
    Bytes block(768);
    for (std::size_t i = 0; i < 768; ++i) {
        block[i] = static_cast<std::uint8_t>((i * 5 + seed) % 64);
    }
    return block;
}

inline fixture::PlanarRecordFields with_colour_table(std::uint16_t mode) {
    fixture::PlanarRecordFields fields;
    fields.mode = mode;
    fields.colour_table_present = 1;
    for (std::size_t i = 0; i < 48; ++i) {
        fields.colour_table[i] = static_cast<std::uint8_t>((i * 11) % 64);
    }
    return fields;
}

inline Bytes planar_picture(std::uint16_t mode, const Image& image) {
    return fixture::planar_record(with_colour_table(mode),
                                  fixture::encode_plane_runs(fixture::stored_planes(mode, image)));
}

inline Bytes picture_320x200(const Image& image, std::uint8_t seed) {
    return fixture::record_320x200x256(palette_block(seed),
                                       fixture::encode_plane_runs(image.pixels));
}

inline fixture::ProcessResult reelview(const std::vector<std::string>& arguments,
                                       const TempFolder& folder) {
    return fixture::run_program("reelview", arguments, {folder.path()});
}

}  // namespace reelview_e2e
