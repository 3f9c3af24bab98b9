// Builders of 640x480 256-colour picture data: an image coded as
// StripRunData, 48 strips of 10 lines each, and whole 0xC186 records.
#pragma once

#include <cstdint>

#include "tests/support/fixtures.hpp"
#include "tests/support/picture_encoder.hpp"

namespace fixture {

struct StripCoding {
    // Counts beyond the short codes (126 literal bytes, 124 fill copies,
    // 255 copied bytes) use the long codes 0x7F, 0xFF and 0xFD; otherwise
    // they are split into short codes.
    bool long_forms = true;
    // Before every code, one that writes nothing: 0xFE 0x00, 0x80 v,
    // 0xFD 0 0 and 0xFF 0 0 v in turn.
    bool zero_counts = false;
};

// `image` (640x480, one byte per pixel) as StripRunData: fills for runs of
// one value, copies from the line above (over several lines where lines
// repeat), literals for the rest. The first line of the picture copies
// nothing, since the line above it is not part of the picture.
Bytes encode_strips(const Image& image, const StripCoding& coding = {});

// A 0xC186 record: header, the 768-byte palette block, the 1,920-byte
// reserved block, then `strip_data`.
Bytes record_640x480x256(const Bytes& palette_block, const Bytes& strip_data);

// A palette block whose colour i is (i, 255 - i, i * 7) in 6 bits.
Bytes sample_palette_block();

}  // namespace fixture
