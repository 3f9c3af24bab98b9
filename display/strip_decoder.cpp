#include "display/strip_decoder.hpp"

#include <algorithm>
#include <span>

#include "core/file_access.hpp"
#include "core/picture_kinds.hpp"
#include "display/adapter_interface.hpp"
#include "display/banked_adapter.hpp"
#include "display/byte_runs.hpp"
#include "display/display_run.hpp"
#include "display/palette.hpp"
#include "display/picture_data_reader.hpp"
#include "display/video_mode.hpp"
#include "platform/byte_order.hpp"

namespace display {

namespace {

constexpr std::uint32_t WORK_WINDOW = 0x10000;
constexpr std::uint32_t FULL_COUNT = 0x10000;  // a literal count of 0

constexpr std::uint8_t LONGEST_LITERAL = 0x7E;
constexpr std::uint8_t LONG_LITERAL = 0x7F;
constexpr std::uint8_t LONGEST_FILL = 0xFC;
constexpr std::uint8_t LONG_COPY = 0xFD;
constexpr std::uint8_t FILL = 0x80;
constexpr std::uint8_t LONG_FILL = 0xFF;

// The work area: a 65,536-byte window at the start of the PlaneBuffer, in
// which every position wraps.
class WorkArea {
  public:
    explicit WorkArea(PlaneBuffer& buffer) : bytes_(std::span(buffer).first<WORK_WINDOW>()) {}

    void fill(std::uint16_t& pos, std::uint32_t count, std::uint8_t value) {
        while (count > 0) {
            const std::uint32_t chunk = std::min(count, WORK_WINDOW - pos);
            const std::span<std::uint8_t> to = bytes_.subspan(pos, chunk);
            std::fill(to.begin(), to.end(), value);
            advance(pos, chunk);
            count -= chunk;
        }
    }

    // Each byte from the one 640 positions before it, in increasing order,
    // so that a count above 640 repeats what the same code has written.
    void copy_from_above(std::uint16_t& pos, std::uint32_t count) {
        while (count > 0) {
            const auto from = static_cast<std::uint16_t>(pos - LINE_BYTES);
            const std::uint32_t chunk =
                std::min({count, std::uint32_t{LINE_BYTES}, WORK_WINDOW - pos, WORK_WINDOW - from});
            // The chunk stays within a line, so the two do not overlap.
            const std::span<const std::uint8_t> above = bytes_.subspan(from, chunk);
            std::copy(above.begin(), above.end(), bytes_.subspan(pos, chunk).begin());
            advance(pos, chunk);
            count -= chunk;
        }
    }

    // Bytes of the picture data; false when the data end first.
    bool literal(DisplayRun& run, std::uint16_t& pos, std::uint32_t count) {
        while (count > 0) {
            const std::uint32_t chunk = std::min(count, WORK_WINDOW - pos);
            const std::size_t taken = take_data_bytes(run, bytes_.subspan(pos, chunk));
            advance(pos, static_cast<std::uint32_t>(taken));
            if (taken < chunk) {
                return false;
            }
            count -= chunk;
        }
        return true;
    }

    // The short fills that lie whole in what is left of the IoBuffer and end
    // inside the window, carried out straight from the IoBuffer, up to the
    // first other code; true when one of them ends the strip.
    bool buffered_fills(DisplayRun& run, StripState& strip) {
        PictureDataReader& reader = run.display.reader;
        const std::uint8_t* const data = run.state.io_buffer.data() + reader.next;
        const std::size_t size = reader.remaining;
        std::size_t in = 0;
        bool ended = false;
        while (size - in >= 2) {
            const std::uint8_t control = data[in];
            const std::uint32_t count = control - FILL;
            if (control < FILL || control > LONGEST_FILL || strip.write_pos + count > WORK_WINDOW) {
                break;
            }
            fill_short_run(bytes_.data() + strip.write_pos, count, data[in + 1]);
            advance(strip.write_pos, count);
            strip.strip_remaining = static_cast<std::uint16_t>(strip.strip_remaining - count);
            in += 2;
            if (strip.strip_remaining == 0) {
                ended = true;
                break;
            }
        }
        reader.next = static_cast<std::uint16_t>(reader.next + in);
        reader.remaining = static_cast<std::uint16_t>(reader.remaining - in);
        return ended;
    }

  private:
    static void advance(std::uint16_t& pos, std::uint32_t count) {
        pos = static_cast<std::uint16_t>(pos + count);
    }

    std::span<std::uint8_t, WORK_WINDOW> bytes_;
};

bool next_word(DisplayRun& run, std::uint16_t& word) {
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    if (!next_data_byte(run, low) || !next_data_byte(run, high)) {
        return false;
    }
    word = platform::make_word(low, high);
    return true;
}

// One code: its count comes off `strip_remaining` in 16 bits. False when the
// data end inside it.
bool decode_code(DisplayRun& run, WorkArea& area, StripState& strip) {
    std::uint8_t control = 0;
    if (!next_data_byte(run, control)) {
        return false;
    }
    std::uint16_t count = 0;
    std::uint8_t value = 0;
    if (control <= LONGEST_LITERAL || control == LONG_LITERAL) {
        if (control == LONG_LITERAL) {
            if (!next_word(run, count)) {
                return false;
            }
        } else {
            count = control;
        }
        strip.strip_remaining = static_cast<std::uint16_t>(strip.strip_remaining - count);
        return area.literal(run, strip.write_pos, count == 0 ? FULL_COUNT : count);
    }
    if (control <= LONGEST_FILL || control == LONG_FILL) {
        if (control == LONG_FILL) {
            if (!next_word(run, count)) {
                return false;
            }
        } else {
            count = static_cast<std::uint16_t>(control - FILL);
        }
        if (!next_data_byte(run, value)) {
            return false;
        }
        strip.strip_remaining = static_cast<std::uint16_t>(strip.strip_remaining - count);
        area.fill(strip.write_pos, count, value);
        return true;
    }
    if (control == LONG_COPY) {
        if (!next_word(run, count)) {
            return false;
        }
    } else {  // 0xFE, the short copy
        if (!next_data_byte(run, value)) {
            return false;
        }
        count = value;
    }
    strip.strip_remaining = static_cast<std::uint16_t>(strip.strip_remaining - count);
    area.copy_from_above(strip.write_pos, count);
    return true;
}

void show_strip(DisplayRun& run, const StripState& strip) {
    DisplayState& display = run.display;
    const auto pixels = std::span(display.plane_buffer).subspan<STRIP_AT, STRIP_BYTES>();
    if (display.banked.banked_adapter != BankedAdapter::NONE) {
        show_banked_strip(run.pc, display.banked, strip.first_line, pixels);
    } else {
        write_adapter_strip(run, 0, strip.first_line, LINE_BYTES, STRIP_LINES, pixels);
    }
}

}  // namespace

bool decode_strip(DisplayRun& run, StripState& strip) {
    WorkArea area(run.display.plane_buffer);
    for (;;) {
        if (area.buffered_fills(run, strip)) {
            return true;
        }
        if (!decode_code(run, area, strip)) {
            return false;
        }
        if (strip.strip_remaining == 0) {
            return true;
        }
    }
}

void decode_strip_picture(DisplayRun& run) {
    reset_data_reader(run);
    core::ProgramState& state = run.state;
    DisplayState& display = run.display;
    const core::PictureKind& kind = *core::find_picture_kind(core::SIGNATURE_640X480X256, 0);
    read_source(run, core::first_bytes(state.io_buffer, kind.palette_bytes));
    std::copy_n(state.io_buffer.begin(), kind.palette_bytes, display.palette_buffer.begin());
    load_dac_palette(run);
    read_source(run, core::first_bytes(state.io_buffer, kind.reserved_bytes));

    StripState strip;
    strip.first_line = 0;
    strip.strips_left = STRIPS_PER_PICTURE;
    const std::span<std::uint8_t> work(display.plane_buffer);
    const std::span<const std::uint8_t> last_line =
        work.subspan(STRIP_AT + STRIP_BYTES - LINE_BYTES, LINE_BYTES);
    do {
        strip.write_pos = STRIP_AT;
        strip.strip_remaining = STRIP_BYTES;
        if (!decode_strip(run, strip)) {
            return;
        }
        show_strip(run, strip);
        strip.first_line = static_cast<std::uint16_t>(strip.first_line + STRIP_LINES);
        // The strip's last line is the line above the next strip.
        std::copy(last_line.begin(), last_line.end(), work.subspan(REFERENCE_LINE_AT).begin());
        --strip.strips_left;
    } while (strip.strips_left != 0);
    set_picture_video_mode(run);
}

}  // namespace display
