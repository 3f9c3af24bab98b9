/*
 * Codes 256-colour pictures of 640 pixels a line into strips of literals, fills and copies from
 * the line above, and wraps such data in a record. encode_strips decides which code suits the
 * pixels at hand, and StripWriter turns that choice into bytes, splitting long counts or using the
 * long forms as StripCoding asks. Literals are gathered and written late, so they must be flushed
 * before another code is written.
 */
#include "tests/support/strip_encoder.hpp"

#include "core/picture_kinds.hpp"

#include <algorithm>

namespace fixture {

namespace {

constexpr std::size_t LINE = 640;
// Ten lines.
constexpr std::size_t STRIP = 6400;
// The count is the code byte itself, so 126 (0x7E) is the last one below 0x7F, the long literal
// code.
constexpr std::size_t LONGEST_LITERAL = 126;
// 0x80 + 124 is 0xFC, the last value below the copy codes 0xFD and 0xFE and the long fill code
// 0xFF.
constexpr std::size_t LONGEST_FILL = 124;
constexpr std::size_t LONGEST_COPY = 255;
constexpr std::size_t SHORTEST_FILL = 3;
constexpr std::size_t SHORTEST_COPY = 4;

// Low byte first: 300 is written as 2C 01. Counts must fit 16 bits, which a strip of 6400 pixels
// ensures.
void push_word(Bytes& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Holds references to the output and the coding, so both must outlive the writer.
class StripWriter {
  public:
    StripWriter(Bytes& out, const StripCoding& coding) : out_(out), coding_(coding) {}

    // 300 bytes become literals of 126, 126 and 48, or with long forms one literal headed 7F 2C
    // 01. An empty span writes nothing.
    void literal(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const std::size_t n = coding_.long_forms && bytes.size() > LONGEST_LITERAL
                                      ? bytes.size()
                                      : std::min(bytes.size(), LONGEST_LITERAL);
            before_code();
            if (n > LONGEST_LITERAL) {
                out_.push_back(0x7F);
                push_word(out_, n);
            } else {
                out_.push_back(static_cast<std::uint8_t>(n));
            }
            out_.insert(out_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            bytes = bytes.subspan(n);
        }
    }

    // A fill of 300 becomes 124, 124 and 52, with code bytes FC, FC and B4, or with long forms FF
    // 2C 01 and the value.
    void fill(std::size_t count, std::uint8_t value) {
        while (count > 0) {
            const std::size_t n = coding_.long_forms ? count : std::min(count, LONGEST_FILL);
            before_code();
            if (n > LONGEST_FILL) {
                out_.push_back(0xFF);
                push_word(out_, n);
            } else {
                out_.push_back(static_cast<std::uint8_t>(0x80 + n));
            }
            out_.push_back(value);
            count -= n;
        }
    }

    // A copy of 600 becomes FE FF, FE FF, FE 5A, or with long forms FD 58 02.
    void copy(std::size_t count) {
        while (count > 0) {
            const std::size_t n = coding_.long_forms ? count : std::min(count, LONGEST_COPY);
            before_code();
            if (n > LONGEST_COPY) {
                out_.push_back(0xFD);
                push_word(out_, n);
            } else {
                out_.push_back(0xFE);
                out_.push_back(static_cast<std::uint8_t>(n));
            }
            count -= n;
        }
    }

  private:
    // Puts a code with count zero, which stands for no pixels, before the real one. The four kinds
    // take turns, and the turn carries on across strips.
    void before_code() {
        if (!coding_.zero_counts) {
            return;
        }
        static constexpr std::uint8_t ZERO_CODES[4][4] = {
            {0xFE, 0x00}, {0x80, 0x5A}, {0xFD, 0x00, 0x00}, {0xFF, 0x00, 0x00, 0x5A}};
        // Bytes in use in each row above; the rest of a row is padding and must not be written.
        static constexpr std::size_t ZERO_LENGTHS[4] = {2, 2, 3, 4};
        const std::size_t kind = zero_codes_++ % 4;
        out_.insert(out_.end(), ZERO_CODES[kind], ZERO_CODES[kind] + ZERO_LENGTHS[kind]);
    }

    Bytes& out_;
    const StripCoding& coding_;
    std::size_t zero_codes_ = 0;
};

}  // namespace

// Pixels after the last full strip are not coded.
Bytes encode_strips(const Image& image, const StripCoding& coding) {
    const Bytes& pixels = image.pixels;
    Bytes out;
    StripWriter writer(out, coding);
    for (std::size_t start = 0; start + STRIP <= pixels.size(); start += STRIP) {
        const std::size_t end = start + STRIP;
        std::size_t at = start;
        std::size_t literal_from = at;
        const auto flush_literal = [&] {
            writer.literal(std::span(pixels).subspan(literal_from, at - literal_from));
        };
        while (at < end) {
            std::size_t copies = 0;
            // The first line of the image has nothing above it. In later strips the line above may
            // belong to the strip before.
            while (at + copies < end && at + copies >= LINE &&
                   pixels[at + copies] == pixels[at + copies - LINE]) {
                ++copies;
            }
            std::size_t run = 1;
            while (at + run < end && pixels[at + run] == pixels[at]) {
                ++run;
            }
            // A copy wins a tie with a fill. With 3 copies and a run of 3 the copy is too short
            // and a fill is written; with 3 copies and a run of 2 the pixel joins the literal.
            if (copies >= SHORTEST_COPY && copies >= run) {
                flush_literal();
                writer.copy(copies);
                at += copies;
                literal_from = at;
            } else if (run >= SHORTEST_FILL) {
                flush_literal();
                writer.fill(run, pixels[at]);
                at += run;
                literal_from = at;
            } else {
                ++at;
            }
        }
        // Here `at` equals `end`, so the pending literal stops at the strip's edge and the next
        // strip starts with a new code.
        flush_literal();
    }
    return out;
}

Bytes record_640x480x256(const Bytes& palette_block, const Bytes& strip_data) {
    const PictureKind& kind = *find_picture_kind(SIGNATURE_640X480X256, 0);
    const std::size_t size = body_start(kind) + strip_data.size();
    Bytes record = picture_header(kind.signature, 0, static_cast<std::uint32_t>(size));
    Bytes palette = palette_block;
    // A short palette is padded with zeros and a long one cut, which keeps the strip data at
    // body_start.
    palette.resize(kind.palette_bytes);
    record.insert(record.end(), palette.begin(), palette.end());
    record.resize(body_start(kind), 0x5A);
    record.insert(record.end(), strip_data.begin(), strip_data.end());
    return record;
}

// Three runs of 256 values lie one after another, masked to 0 to 63. Entry 100 gets 36, 27 and 60,
// the last from 700 & 0x3F.
Bytes sample_palette_block() {
    Bytes block(PALETTE_BLOCK_BYTES);
    for (std::size_t i = 0; i < 256; ++i) {
        block[i] = static_cast<std::uint8_t>(i & 0x3F);
        block[256 + i] = static_cast<std::uint8_t>((255 - i) & 0x3F);
        block[512 + i] = static_cast<std::uint8_t>((i * 7) & 0x3F);
    }
    return block;
}

}  // namespace fixture
