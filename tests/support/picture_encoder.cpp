/*
 * Makes test pictures and codes them as capture records. A sample image goes through
 * stored_planes, which splits it into four inverted bit planes, then encode_plane_runs, which
 * packs those bytes into run and literal packets, and planar_record, which puts header and palette
 * fields in front. The 256-colour record is built the same way from a palette block and picture
 * data that the caller has already coded. Sizes and plane order come from the picture kind table,
 * so the mode given to stored_planes and to planar_record has to be the same.
 */
#include "tests/support/picture_encoder.hpp"

#include <algorithm>

#include "core/picture_kinds.hpp"

namespace fixture {

namespace {

// 640 pixels at eight to a byte.
constexpr std::size_t BYTES_PER_LINE = 80;
constexpr std::uint32_t FULL_COUNT = 0x10000;
constexpr std::uint32_t LONGEST_SHORT_PACKET = 127;

// A small generator with a fixed sequence, so every run codes the same.
class Noise {
  public:
    // A xorshift generator cannot leave state 0, so the + 1 keeps seed 0 usable: it starts from
    // state 1, and its first number is 270369.
    explicit Noise(std::uint32_t seed) : state_(seed * 2654435761U + 1) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

  private:
    std::uint32_t state_;
};

// Equal bytes from `at` on, counted up to `limit`.
std::size_t run_length(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t limit) {
    std::size_t end = at + 1;
    while (end < bytes.size() && bytes[end] == bytes[at] && end - at < limit) {
        ++end;
    }
    return end - at;
}

}  // namespace

// A mode that is not in the table, or whose kind is not shown as planes, falls back to the 640x480
// kind. That entry has to exist, since its pointer is used unchecked.
const PictureKind& kind_of_mode(std::uint16_t mode) {
    const PictureKind* kind = find_picture_kind(SIGNATURE_MODE_WORD, mode);
    return kind != nullptr && kind->show == PictureShow::PLANES
               ? *kind
               : *find_picture_kind(SIGNATURE_MODE_WORD, KIND_640X480);
}

int lines_of_mode(std::uint16_t mode) {
    return kind_of_mode(mode).lines;
}

// The top quarter has bands eight lines high, the second quarter runs of three pixels, and the
// lower half noise on the left and blocks on the right. With 16 colours, x = 100 and y = 130 of a
// 640x480 image give 33 + 130 = 163, stored as 3. `colours` must not be 0.
Image sample_image(int width, int height, int colours, std::uint32_t seed) {
    Image image{width, height, Bytes(static_cast<std::size_t>(width) * height)};
    Noise noise(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t value = 0;
            if (y < height / 4) {
                value = static_cast<std::uint32_t>(y / 8);  // bands of one colour
            } else if (y < height / 2) {
                value = static_cast<std::uint32_t>(x / 3 + y);  // short runs
            } else if (x < width / 2) {
                value = noise.next() >> 8;
            } else {
                value = static_cast<std::uint32_t>((x / 40) * 5 + (y / 30));  // blocks
            }
            image.pixels[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(value % static_cast<std::uint32_t>(colours));
        }
    }
    return image;
}

// The image must be at least 640 pixels wide; pixels beyond that are not stored.
Bytes stored_planes(std::uint16_t mode, const Image& image) {
    const auto lines = static_cast<std::size_t>(image.height);
    const std::size_t plane_bytes = BYTES_PER_LINE * lines;
    // Stream plane k holds display bit plane order[k].
    const std::array<int, 4> order = kind_of_mode(mode).planes_in_display_order
                                         ? std::array<int, 4>{0, 1, 2, 3}
                                         : std::array<int, 4>{0, 2, 1, 3};
    Bytes planes(4 * plane_bytes);
    for (std::size_t k = 0; k < 4; ++k) {
        const int bit_plane = order[k];
        for (std::size_t line = 0; line < lines; ++line) {
            for (std::size_t column = 0; column < BYTES_PER_LINE; ++column) {
                unsigned byte = 0;
                for (std::size_t bit = 0; bit < 8; ++bit) {
                    const std::uint8_t value = image.pixels[line * image.width + column * 8 + bit];
                    // The leftmost of the eight pixels goes into the highest bit.
                    byte |= ((value >> bit_plane) & 1U) << (7 - bit);
                }
                planes[k * plane_bytes + column * lines + line] = static_cast<std::uint8_t>(~byte);
            }
        }
    }
    return planes;
}

// With the default coding, 1 2 5 5 5 9 becomes 02 01 02, then 83 05, then 01 09.
Bytes encode_plane_runs(std::span<const std::uint8_t> bytes, const RunCoding& coding) {
    Bytes out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t run = run_length(bytes, at, FULL_COUNT);
        if (run >= coding.shortest_run) {
            // A run between the two limits is cut into short packets: 300 equal bytes give 127,
            // 127 and 46 copies, with control bytes FF, FF and AE.
            const std::size_t copies =
                run == FULL_COUNT ? FULL_COUNT : std::min<std::size_t>(run, LONGEST_SHORT_PACKET);
            out.push_back(static_cast<std::uint8_t>(0x80 | (copies & 0x7F)));
            out.push_back(bytes[at]);
            at += copies;
            continue;
        }
        // A literal up to the next run worth a run packet.
        std::size_t end = at;
        const std::size_t limit = coding.full_literals && bytes.size() - at >= FULL_COUNT
                                      ? FULL_COUNT
                                      : LONGEST_SHORT_PACKET;
        // The first byte is taken without a test, because its run was just found too short; this
        // also makes sure that the outer loop moves on. Counting stops at shortest_run, which is
        // enough to decide.
        while (end < bytes.size() && end - at < limit &&
               (end == at || run_length(bytes, end, coding.shortest_run) < coding.shortest_run)) {
            ++end;
        }
        out.push_back(static_cast<std::uint8_t>((end - at) & 0x7F));
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
    return out;
}

// The header must reach at least to 0x68, where the colour table ends. The space from there to the
// body is filled with 0x5A, so body_start must not be smaller than the header, or resize would cut
// it off.
Bytes planar_record(const PlanarRecordFields& fields, const Bytes& picture_data) {
    const std::size_t before_data = body_start(kind_of_mode(fields.mode));
    const std::size_t size = before_data + picture_data.size();
    Bytes record =
        picture_header(SIGNATURE_MODE_WORD, fields.mode, static_cast<std::uint32_t>(size));
    std::copy(fields.palette_registers.begin(), fields.palette_registers.end(),
              record.begin() + 0x0D);
    record[0x37] = fields.colour_table_present;
    std::copy(fields.colour_table.begin(), fields.colour_table.end(), record.begin() + 0x38);
    record.resize(before_data, 0x5A);
    record.insert(record.end(), picture_data.begin(), picture_data.end());
    return record;
}

// The palette block is cut, or padded with zeros, to the size the kind asks for, so an empty one
// gives an all-zero palette and the picture data still starts at body_start.
Bytes record_320x200x256(const Bytes& palette_block, const Bytes& picture_data) {
    const PictureKind& kind = *find_picture_kind(SIGNATURE_320X200X256, 0);
    const std::size_t size = body_start(kind) + picture_data.size();
    Bytes record = picture_header(kind.signature, 0, static_cast<std::uint32_t>(size));
    Bytes palette = palette_block;
    palette.resize(kind.palette_bytes);
    record.insert(record.end(), palette.begin(), palette.end());
    record.resize(body_start(kind), 0x5A);
    record.insert(record.end(), picture_data.begin(), picture_data.end());
    return record;
}

}  // namespace fixture
