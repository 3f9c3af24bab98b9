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

// The picture data as the codes take them. Where the reader stands is held
// here while a strip is decoded, and handed back to the reader whenever the
// IoBuffer is refilled and when the strip ends: the bytes written to the
// work area could be any object's, so that a place kept in the run would be
// read again from memory after each of them.
class CodeData {
  public:
    explicit CodeData(DisplayRun& run)
        : run_(run),
          bytes_(run.state.io_buffer.data()),
          next_(run.display.reader.next),
          remaining_(run.display.reader.remaining) {}
    ~CodeData() { hand_back(); }
    CodeData(const CodeData&) = delete;
    CodeData& operator=(const CodeData&) = delete;

    // As next_data_byte.
    bool byte(std::uint8_t& value) {
        if (remaining_ == 0) {
            hand_back();
            const bool taken = next_data_byte_refilled(run_, value);
            take_back();
            return taken;
        }
        value = bytes_[next_];
        ++next_;
        --remaining_;
        return true;
    }

    // As take_data_bytes.
    std::size_t bytes(std::span<std::uint8_t> out) {
        hand_back();
        const std::size_t taken = take_data_bytes(run_, out);
        take_back();
        return taken;
    }

    // The next code when it is a short fill whose two bytes the IoBuffer
    // holds: its count and value, the two bytes taken.
    bool short_fill(std::uint32_t& count, std::uint8_t& value) {
        if (remaining_ < 2 || bytes_[next_] < FILL || bytes_[next_] > LONGEST_FILL) {
            return false;
        }
        count = bytes_[next_] - FILL;
        value = bytes_[next_ + 1];
        next_ = static_cast<std::uint16_t>(next_ + 2);
        remaining_ = static_cast<std::uint16_t>(remaining_ - 2);
        return true;
    }

    bool word(std::uint16_t& word) {
        std::uint8_t low = 0;
        std::uint8_t high = 0;
        if (!byte(low) || !byte(high)) {
            return false;
        }
        word = platform::make_word(low, high);
        return true;
    }

  private:
    void hand_back() {
        run_.display.reader.next = next_;
        run_.display.reader.remaining = remaining_;
    }
    void take_back() {
        next_ = run_.display.reader.next;
        remaining_ = run_.display.reader.remaining;
    }

    DisplayRun& run_;
    const std::uint8_t* bytes_;
    std::uint16_t next_;
    std::uint16_t remaining_;
};

// The work area: a 65,536-byte window at the start of the PlaneBuffer, in
// which every position wraps.
class WorkArea {
  public:
    explicit WorkArea(PlaneBuffer& buffer) : bytes_(std::span(buffer).first<WORK_WINDOW>()) {}

    void fill(std::uint16_t& pos, std::uint32_t count, std::uint8_t value) {
        // A short fill that does not wrap, the common code, in wide stores.
        if (count <= LONGEST_FILL - FILL && pos + count <= WORK_WINDOW) {
            fill_short_run(bytes_.data() + pos, count, value);
            advance(pos, count);
            return;
        }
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
    bool literal(CodeData& data, std::uint16_t& pos, std::uint32_t count) {
        while (count > 0) {
            const std::uint32_t chunk = std::min(count, WORK_WINDOW - pos);
            const std::size_t taken = data.bytes(bytes_.subspan(pos, chunk));
            advance(pos, static_cast<std::uint32_t>(taken));
            if (taken < chunk) {
                return false;
            }
            count -= chunk;
        }
        return true;
    }

  private:
    static void advance(std::uint16_t& pos, std::uint32_t count) {
        pos = static_cast<std::uint16_t>(pos + count);
    }

    std::span<std::uint8_t, WORK_WINDOW> bytes_;
};

// Where a strip's decoding stands: the next position in the work area, and
// the counts still to come, in 16 bits.
struct StripPlace {
    std::uint16_t write_pos;
    std::uint16_t remaining;
};

// A fill code: its count comes off `place.remaining` in 16 bits.
void fill(WorkArea& area, StripPlace& place, std::uint32_t count, std::uint8_t value) {
    place.remaining = static_cast<std::uint16_t>(place.remaining - count);
    area.fill(place.write_pos, count, value);
}

// One code: its count comes off `place.remaining` in 16 bits. False when the
// data end inside it.
bool decode_code(CodeData& data, WorkArea& area, StripPlace& place) {
    std::uint32_t fill_count = 0;
    std::uint8_t fill_value = 0;
    if (data.short_fill(fill_count, fill_value)) {
        // The common code, taken at once.
        fill(area, place, fill_count, fill_value);
        return true;
    }
    std::uint8_t control = 0;
    if (!data.byte(control)) {
        return false;
    }
    std::uint16_t count = 0;
    std::uint8_t value = 0;
    if (control <= LONGEST_LITERAL || control == LONG_LITERAL) {
        if (control == LONG_LITERAL) {
            if (!data.word(count)) {
                return false;
            }
        } else {
            count = control;
        }
        place.remaining = static_cast<std::uint16_t>(place.remaining - count);
        return area.literal(data, place.write_pos, count == 0 ? FULL_COUNT : count);
    }
    if (control <= LONGEST_FILL || control == LONG_FILL) {
        if (control == LONG_FILL) {
            if (!data.word(count)) {
                return false;
            }
        } else {
            count = static_cast<std::uint16_t>(control - FILL);
        }
        if (!data.byte(value)) {
            return false;
        }
        fill(area, place, count, value);
        return true;
    }
    if (control == LONG_COPY) {
        if (!data.word(count)) {
            return false;
        }
    } else {  // 0xFE, the short copy
        if (!data.byte(value)) {
            return false;
        }
        count = value;
    }
    place.remaining = static_cast<std::uint16_t>(place.remaining - count);
    area.copy_from_above(place.write_pos, count);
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
    CodeData data(run);
    StripPlace place{strip.write_pos, strip.strip_remaining};
    bool whole = true;
    do {
        whole = decode_code(data, area, place);
    } while (whole && place.remaining != 0);
    strip.write_pos = place.write_pos;
    strip.strip_remaining = place.remaining;
    return whole;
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
