// Builders of picture data for the display path: an image turned into the
// stored planes of a capture record, those planes run-length coded into
// PlaneRunData, and whole 16-colour and 320x200 256-colour records.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/picture_kinds.hpp"
#include "tests/support/fixtures.hpp"

namespace fixture {

// One value per pixel, line by line: 0 to 15 for 16-colour pictures, a
// colour register number for 256-colour ones.
struct Image {
    int width = 0;
    int height = 0;
    Bytes pixels;
};

// The picture kind of a 0xC184 record of `mode` (1, 3 or 7; any other
// mode gives the 640x480 kind).
const PictureKind& kind_of_mode(std::uint16_t mode);
// The lines of a 0xC184 record of `mode` (1, 3 or 7).
int lines_of_mode(std::uint16_t mode);

// A picture with long runs, short runs and noise, so that its coding needs
// every packet kind. `colours` is 16 or 256.
Image sample_image(int width, int height, int colours, std::uint32_t seed);

// The four planes of a 16-colour image as a 0xC184 record of `mode` stores
// them: column by column, bits inverted, in the stream order of the mode.
Bytes stored_planes(std::uint16_t mode, const Image& image);

struct RunCoding {
    // Literal packets hold up to 127 bytes, or 65,536 (control byte 0x00)
    // when at least that many are left to code.
    bool full_literals = false;
    // Runs this long or longer become run packets; up to 127 copies, or
    // 65,536 (control byte 0x80) when the run is that long.
    std::uint32_t shortest_run = 3;
};

// `bytes` (planes laid end to end) as PlaneRunData; packets run on across
// plane ends.
Bytes encode_plane_runs(std::span<const std::uint8_t> bytes, const RunCoding& coding = {});

struct PlanarRecordFields {
    std::uint16_t mode = 7;
    std::array<std::uint8_t, 16> palette_registers{};
    std::uint8_t colour_table_present = 0;
    std::array<std::uint8_t, 48> colour_table{};
};

// A 0xC184 record: header with the fields, the reserved block, then
// `picture_data`; record_size is the whole length.
Bytes planar_record(const PlanarRecordFields& fields, const Bytes& picture_data);
// A 0xC185 record: header, the 768-byte palette block, the reserved block,
// then `picture_data`.
Bytes record_320x200x256(const Bytes& palette_block, const Bytes& picture_data);

}  // namespace fixture
