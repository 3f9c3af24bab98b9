/*
 * Plays a resident display driver: bytes in simulated memory give callers a table of routine
 * addresses, while the drawing itself happens here in C++. A far call's offset is turned back into
 * a function number, and that function reads its fields from the caller's parameter block.
 * Drawing, palette loads and the depth answer need a successful open first. A block write spans
 * several calls: one sets the rectangle, then data calls continue from a shared pixel count. The
 * frame stores palette indexes, which meet their colours when the screen is read.
 */
#include "platform/sim/pc/hires_interface.hpp"

#include <algorithm>
#include <string_view>

namespace platform::sim {

namespace {

constexpr std::uint16_t HANDLER_OFFSET = 0x0000;
// The 49 slots of four bytes fill 0x0020 to 0x00E3, so the table ends below the first routine at
// 0x0100. More entries or longer routines must keep these areas apart.
constexpr std::uint16_t TABLE_OFFSET = 0x0020;
constexpr std::uint16_t ROUTINES_OFFSET = 0x0100;
constexpr std::uint16_t ROUTINE_BYTES = 8;
constexpr std::uint8_t IRET = 0xCF;
// RETF 4: each routine removes its one far-address argument.
constexpr std::array<std::uint8_t, 3> RETF_4 = {0xCA, 0x04, 0x00};
constexpr std::uint8_t FORMAT_8_BITS = 8;
constexpr std::string_view IDENTIFICATION = "HIRES 640x480x8";

// Field `at` of the block (the length word is field 0).
std::uint8_t byte_at(const PcMemory& memory, FarAddress block, std::uint16_t at) {
    return memory.read({block.segment, static_cast<std::uint16_t>(block.offset + at)});
}

std::uint16_t word_at(const PcMemory& memory, FarAddress block, std::uint16_t at) {
    return memory.read_word({block.segment, static_cast<std::uint16_t>(block.offset + at)});
}

void put_byte(PcMemory& memory, FarAddress block, std::uint16_t at, std::uint8_t value) {
    memory.write({block.segment, static_cast<std::uint16_t>(block.offset + at)}, value);
}

// Far pointers lie in memory offset first, then segment, the reverse of the order FarAddress is
// built in.
FarAddress far_at(const PcMemory& memory, FarAddress block, std::uint16_t at) {
    return {word_at(memory, block, static_cast<std::uint16_t>(at + 2)), word_at(memory, block, at)};
}

// Moves the address on and normalises it to an offset below 16, so data that runs past a 64 KB
// segment end carries into the segment instead of wrapping: 1234:FFF0 plus 0x20 gives 2235:0000.
FarAddress advanced(FarAddress address, std::size_t bytes) {
    const std::uint32_t linear =
        (std::uint32_t{address.segment} << 4) + address.offset + static_cast<std::uint32_t>(bytes);
    return {static_cast<std::uint16_t>(linear >> 4), static_cast<std::uint16_t>(linear & 0x0F)};
}

// The part of [start, start + length) that lies in [0, limit).
struct Span1d {
    int start = 0;
    int end = 0;
};

// The sum is made in int, so two 16-bit fields cannot wrap round. A span wholly past the limit
// comes out empty, with start equal to end; start 630 and length 20 against 640 give 630 to 640.
Span1d clip(int start, int length, int limit) {
    return {std::clamp(start, 0, limit), std::clamp(start + length, 0, limit)};
}

}  // namespace

HiresInterface::HiresInterface(const AdapterInterfaceHardware& hardware)
    : hardware_(hardware), frame_(static_cast<std::size_t>(HIRES_WIDTH) * HIRES_HEIGHT, 0) {}

// Touches no PC memory: the handler, table and routines that install wrote are not written again
// here.
void HiresInterface::restart(const AdapterInterfaceHardware& hardware) {
    hardware_ = hardware;
    std::fill(frame_.begin(), frame_.end(), std::uint8_t{0});
    palette_ = {};
    colour_ = 0;
    open_ = false;
    state_area_segment_ = 0;
    block_write_.reset();
    calls_.clear();
    open_flags_.clear();
}

// Slot k holds the address of routine k, so function 1 has its slot at 0x0024 and its code at
// 0x0108. The code merely returns and drops the argument; far_call supplies the effect.
void HiresInterface::install(PcMemory& memory) {
    memory.write({HIRES_DRIVER_SEGMENT, HANDLER_OFFSET}, IRET);
    for (std::uint16_t k = 0; k < AI_ENTRIES; ++k) {
        const auto routine = static_cast<std::uint16_t>(ROUTINES_OFFSET + k * ROUTINE_BYTES);
        const auto slot = static_cast<std::uint16_t>(TABLE_OFFSET + 4 * k);
        memory.write_word({HIRES_DRIVER_SEGMENT, slot}, routine);
        memory.write_word({HIRES_DRIVER_SEGMENT, static_cast<std::uint16_t>(slot + 2)},
                          HIRES_DRIVER_SEGMENT);
        for (std::size_t i = 0; i < RETF_4.size(); ++i) {
            memory.write({HIRES_DRIVER_SEGMENT, static_cast<std::uint16_t>(routine + i)},
                         RETF_4[i]);
        }
    }
}

FarAddress HiresInterface::handler() const {
    return {HIRES_DRIVER_SEGMENT, HANDLER_OFFSET};
}

std::optional<FarAddress> HiresInterface::entry_table() {
    if (!hardware_.answers_entry_query) {
        return std::nullopt;
    }
    return FarAddress{HIRES_DRIVER_SEGMENT, TABLE_OFFSET};
}

void HiresInterface::far_call(FarAddress entry, FarAddress block, PcMemory& memory) {
    // The lower bound is tested before the subtraction, which would otherwise go negative. The
    // remainder test refuses addresses inside a routine; 0x0118 passes and gives function 3.
    if (entry.segment != HIRES_DRIVER_SEGMENT || entry.offset < ROUTINES_OFFSET ||
        (entry.offset - ROUTINES_OFFSET) % ROUTINE_BYTES != 0) {
        return;  // not one of the driver's routines
    }
    const int index = (entry.offset - ROUTINES_OFFSET) / ROUTINE_BYTES;
    if (index >= AI_ENTRIES) {
        return;
    }
    const auto function = static_cast<std::uint8_t>(index);
    // Logged before dispatch, so calls that do nothing, because the adapter is closed or the
    // function is not modelled, are listed too.
    calls_.push_back(function);
    switch (function) {
        case AI_SET_COLOUR:
            set_colour(block, memory);
            break;
        case AI_OPEN:
            open(block, memory);
            break;
        case AI_LOAD_PALETTE:
            load_palette(block, memory);
            break;
        case AI_BEGIN_BLOCK_WRITE:
            begin_block_write(block, memory);
            break;
        case AI_BLOCK_DATA:
            block_data(block, memory);
            break;
        case AI_QUERY_DEPTH:
            query_depth(block, memory);
            break;
        case AI_QUERY_30:
            query(block, memory);
            break;
        case AI_FILL_RECTANGLE:
            fill_rectangle(block, memory);
            break;
        case AI_CLOSE:
            // The frame and palette survive a close and show again after the next successful open.
            open_ = false;
            block_write_.reset();
            break;
        case AI_INIT:
            state_area_segment_ = word_at(memory, block, 2);
            break;
        default:
            // 9, 14 and 20 set up the board's timing and scaling, which the
            // simulation does not model; other functions are not used.
            break;
    }
}

void HiresInterface::set_colour(FarAddress block, const PcMemory& memory) {
    colour_ = byte_at(memory, block, 2);
}

// The flags are recorded even when the open fails. A nonzero status also closes an adapter that
// was open before.
void HiresInterface::open(FarAddress block, PcMemory& memory) {
    open_flags_.push_back(byte_at(memory, block, 2));
    put_byte(memory, block, 4, hardware_.open_status);
    open_ = hardware_.open_status == 0;
}

// Works on a closed adapter too. The block's length word caps the text, counted from offset 2, and
// no terminator is added: a length of 4 yields "HIRE".
void HiresInterface::query(FarAddress block, PcMemory& memory) const {
    const std::uint16_t length = word_at(memory, block, 0);
    for (std::uint16_t i = 0; i < IDENTIFICATION.size() && i < length; ++i) {
        put_byte(memory, block, static_cast<std::uint16_t>(2 + i),
                 static_cast<std::uint8_t>(IDENTIFICATION[i]));
    }
}

void HiresInterface::load_palette(FarAddress block, const PcMemory& memory) {
    if (!open_) {
        return;
    }
    const std::uint16_t first = word_at(memory, block, 4);
    const std::uint16_t count = word_at(memory, block, 6);
    const FarAddress entries = far_at(memory, block, 8);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::array<std::uint8_t, 4> entry{};  // red, blue, green, filler
        memory.read_block(advanced(entries, 4U * i), entry);
        // Entries store blue before green, hence the swapped indexes. The cast wraps the palette
        // index at 256: first 250 with count 10 loads 250 to 255, then 0 to 3.
        palette_[static_cast<std::uint8_t>(first + i)] = {entry[0], entry[2], entry[1]};
    }
}

void HiresInterface::begin_block_write(FarAddress block, const PcMemory& memory) {
    // A refused start also drops the previous rectangle, so data calls that follow it are ignored
    // rather than drawn in the old place.
    if (!open_ || word_at(memory, block, 2) != FORMAT_8_BITS) {
        block_write_.reset();
        return;
    }
    block_write_ = BlockWrite{word_at(memory, block, 8), word_at(memory, block, 10),
                              word_at(memory, block, 4), word_at(memory, block, 6), 0};
}

void HiresInterface::block_data(FarAddress block, const PcMemory& memory) {
    // The zero-width test guards the division and remainder below; a zero height needs none, since
    // the total is then 0 and the loop does not run.
    if (!open_ || !block_write_ || block_write_->width == 0) {
        return;
    }
    BlockWrite& write = *block_write_;
    const FarAddress data = far_at(memory, block, 2);
    const std::size_t total = static_cast<std::size_t>(write.width) * write.height;
    // Bytes beyond the rectangle's end are ignored. As next never passes total, the subtraction
    // cannot underflow.
    const std::size_t count = std::min<std::size_t>(word_at(memory, block, 6), total - write.next);
    std::size_t taken = 0;
    while (taken < count) {
        // The rest of the block's current row.
        const int row = static_cast<int>(write.next / write.width);
        const int column = static_cast<int>(write.next % write.width);
        // A call may stop in mid-row and the next resumes there: with width 100 and next at 250,
        // writing starts at row 2, column 50, and the first run is at most 50 pixels.
        const std::size_t run = std::min<std::size_t>(count - taken, write.width - column);
        const int y = write.y + row;
        const Span1d inside = clip(write.x + column, static_cast<int>(run), HIRES_WIDTH);
        if (y >= 0 && y < HIRES_HEIGHT && inside.end > inside.start) {
            const std::size_t skip = inside.start - (write.x + column);
            std::uint8_t* target =
                frame_.data() + static_cast<std::size_t>(y) * HIRES_WIDTH + inside.start;
            memory.read_block(advanced(data, taken + skip),
                              {target, static_cast<std::size_t>(inside.end - inside.start)});
        }
        // Advances by the full run even when part or all of it was clipped, which keeps later rows
        // aligned with their data. At x 600 and width 100, a full row draws 40 pixels and passes
        // over 60 bytes.
        taken += run;
        write.next += run;
    }
}

// While closed, the block is left untouched, so the caller finds its own byte at offset 9.
void HiresInterface::query_depth(FarAddress block, PcMemory& memory) const {
    if (open_) {
        put_byte(memory, block, 9, hardware_.depth);
    }
}

void HiresInterface::fill_rectangle(FarAddress block, const PcMemory& memory) {
    if (!open_) {
        return;
    }
    const Span1d columns = clip(word_at(memory, block, 2), word_at(memory, block, 6), HIRES_WIDTH);
    const Span1d rows = clip(word_at(memory, block, 4), word_at(memory, block, 8), HIRES_HEIGHT);
    // Clipping both axes beforehand keeps the fill inside the frame; an x of 600 with width 100
    // fills columns 600 to 639, and an empty span fills nothing.
    for (int y = rows.start; y < rows.end; ++y) {
        auto line = frame_.begin() + static_cast<std::ptrdiff_t>(y) * HIRES_WIDTH;
        std::fill(line + columns.start, line + columns.end, colour_);
    }
}

std::uint8_t HiresInterface::pixel(int x, int y) const {
    // An index past the end of the frame throws std::out_of_range.
    return frame_.at(static_cast<std::size_t>(y) * HIRES_WIDTH + x);
}

std::optional<ScreenImage> HiresInterface::screen() const {
    if (!open_) {
        return std::nullopt;
    }
    ScreenImage image;
    image.width = HIRES_WIDTH;
    image.height = HIRES_HEIGHT;
    image.pixels = frame_;
    image.colours.resize(palette_.size());
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const Rgb8& c = palette_[i];
        // Scales the 8-bit components down to 6 bits, the range of a VGA DAC: 255 becomes 63. The
        // stored palette keeps its full precision.
        image.colours[i] = {static_cast<std::uint8_t>(c.red >> 2),
                            static_cast<std::uint8_t>(c.green >> 2),
                            static_cast<std::uint8_t>(c.blue >> 2)};
    }
    return image;
}

}  // namespace platform::sim
