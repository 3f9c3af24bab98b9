#include "display/plane_decoder.hpp"

#include <algorithm>
#include <cstring>

#include "core/file_access.hpp"
#include "core/picture_kinds.hpp"
#include "display/byte_runs.hpp"
#include "display/display_run.hpp"
#include "display/palette.hpp"
#include "display/picture_data_reader.hpp"

namespace display {

namespace {

constexpr std::uint8_t RUN_PACKET = 0x80;
constexpr std::uint8_t COUNT_BITS = 0x7F;
// A packet count of 0: the 16-bit repeat counter goes round once.
constexpr std::uint32_t FULL_COUNT = 0x10000;

// Where the expansion writes: the plane being filled and how far it is.
class PlaneCursor {
  public:
    PlaneCursor(PlaneBuffer& buffer, const core::PictureKind& layout)
        : buffer_(buffer),
          plane_bytes_(layout.plane_bytes),
          planes_left_(layout.planes),
          bytes_left_(layout.plane_bytes) {}

    // Room left in the current plane.
    [[nodiscard]] std::uint32_t room() const { return bytes_left_; }
    // The next `count` bytes of the plane (at most `room`).
    std::span<std::uint8_t> next(std::uint32_t count) {
        return std::span(buffer_).subspan(plane_start_ + position_, count);
    }

    // Moves on by `count` bytes (at most `room`); true when the last byte
    // of the last plane has been written.
    bool advance(std::uint32_t count) {
        position_ += count;
        bytes_left_ -= count;
        if (bytes_left_ > 0) {
            return false;
        }
        --planes_left_;
        if (planes_left_ == 0) {
            return true;
        }
        plane_start_ += plane_bytes_;
        position_ = 0;
        bytes_left_ = plane_bytes_;
        return false;
    }

  private:
    PlaneBuffer& buffer_;
    std::uint32_t plane_bytes_;
    std::uint16_t planes_left_;
    std::uint32_t plane_start_ = 0;
    std::uint32_t position_ = 0;
    std::uint32_t bytes_left_;
};

// The packets that lie whole in what is left of the IoBuffer and end short
// of the end of the plane, expanded straight from the IoBuffer; stops at
// the first packet that does not, which is left to be taken byte by byte.
void expand_buffered_packets(DisplayRun& run, PlaneCursor& cursor) {
    PictureDataReader& reader = run.display.reader;
    const std::uint8_t* const data = run.state.io_buffer.data() + reader.next;
    const std::size_t size = reader.remaining;
    std::uint8_t* const plane = cursor.next(cursor.room()).data();
    const std::size_t room = cursor.room();
    std::size_t in = 0;
    std::size_t out = 0;
    while (size - in >= 2) {
        const std::uint8_t control = data[in];
        const std::size_t count = control & COUNT_BITS;
        if (count == 0 || count >= room - out) {
            break;
        }
        if (control >= RUN_PACKET) {
            fill_short_run(plane + out, count, data[in + 1]);
            in += 2;
        } else {
            if (size - in - 1 < count) {
                break;
            }
            std::memcpy(plane + out, data + in + 1, count);
            in += 1 + count;
        }
        out += count;
    }
    reader.next = static_cast<std::uint16_t>(reader.next + in);
    reader.remaining = static_cast<std::uint16_t>(reader.remaining - in);
    cursor.advance(static_cast<std::uint32_t>(out));
}

}  // namespace

void expand_plane_runs(DisplayRun& run) {
    reset_data_reader(run);
    PlaneCursor cursor(run.display.plane_buffer, core::planar_kind(run.display.display_kind));
    for (;;) {
        expand_buffered_packets(run, cursor);
        std::uint8_t control = 0;
        if (!next_data_byte(run, control)) {
            return;
        }
        std::uint32_t count = control & COUNT_BITS;
        if (count == 0) {
            count = FULL_COUNT;
        }
        if (control < RUN_PACKET) {
            // Literal bytes, taken a plane's piece at a time.
            while (count > 0) {
                const std::uint32_t piece = std::min(count, cursor.room());
                const std::size_t taken = take_data_bytes(run, cursor.next(piece));
                if (taken < piece) {
                    return;
                }
                if (cursor.advance(piece)) {
                    return;
                }
                count -= piece;
            }
        } else {
            std::uint8_t value = 0;
            if (!next_data_byte(run, value)) {
                return;
            }
            while (count > 0) {
                const std::uint32_t piece = std::min(count, cursor.room());
                const std::span<std::uint8_t> run_bytes = cursor.next(piece);
                std::fill(run_bytes.begin(), run_bytes.end(), value);
                if (cursor.advance(piece)) {
                    return;
                }
                count -= piece;
            }
        }
    }
}

void decode_planar_picture(DisplayRun& run) {
    DisplayState& display = run.display;
    const core::PictureKind& kind = core::planar_kind(display.display_kind);
    PlaneGeometry& geometry = display.geometry;
    geometry.lines = kind.lines;
    geometry.plane_bytes = kind.plane_bytes;
    for (std::size_t slot = 0; slot < PLANE_SLOTS; ++slot) {
        geometry.plane_slots[slot] = static_cast<std::uint32_t>(slot * kind.plane_bytes);
    }
    if (kind.planes_in_display_order) {
        // The transfer sends slot 1 to bit plane 2 and slot 2 to bit plane 1.
        std::swap(geometry.plane_slots[1], geometry.plane_slots[2]);
    }
    core::ProgramState& state = run.state;
    if (kind.palette_bytes != 0) {
        read_source(run, core::first_bytes(state.scratch_buffer, kind.palette_bytes));
        std::copy_n(state.scratch_buffer.begin(), kind.palette_bytes,
                    display.palette_buffer.begin());
        load_dac_palette(run);
    }
    if (display.header_palette) {
        program_16_colour_palette(run);
    }
    read_source(run, core::first_bytes(state.io_buffer, kind.reserved_bytes));
    expand_plane_runs(run);
}

}  // namespace display
