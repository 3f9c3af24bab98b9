/*
 * Finds out whether a resident adapter interface can show 256 colours and drives it by far calls,
 * each with a parameter block kept in the display state or the IoBuffer. ai_call lets a call
 * through only while adapter_interface_in_use holds, so the open, prepare and close routines do
 * nothing when a picture takes another path. The probe has to run first, because it stores the
 * entry table that ai_call indexes. If the interface falls short, the probe turns to the banked
 * adapters.
 */
#include "display/adapter_interface.hpp"

#include "core/messages.hpp"
#include "display/display_run.hpp"

namespace display {

namespace {

using platform::store_word;

constexpr std::uint8_t INTERFACE_INTERRUPT = 0x7F;
// The first word of a block counts the bytes after itself: 35 - 2 = 33 here, and 20 - 2 = 18 for
// the depth query.
constexpr std::uint16_t QUERY_30_LENGTH = 33;
constexpr std::size_t QUERY_30_BLOCK_BYTES = 35;
constexpr std::uint16_t QUERY_DEPTH_LENGTH = 18;
constexpr std::size_t QUERY_DEPTH_BLOCK_BYTES = 20;
constexpr std::size_t DEPTH_BYTE = 9;
constexpr std::uint8_t DEPTH_256_COLOURS = 8;
constexpr std::size_t OPEN_FLAGS = 2;
constexpr std::size_t OPEN_STATUS = 4;
constexpr std::uint16_t FORMAT_8_BITS = 8;
constexpr std::uint16_t SETUP_9_WORD = 0x0202;
constexpr std::uint16_t SCREEN_WIDTH = 640;
constexpr std::uint16_t SCREEN_HEIGHT = 480;

// Offset word first, segment word after it, the order in which x86 code loads a far pointer from
// memory. Takes four bytes of `block` from `at` on.
void put_far(std::span<std::uint8_t> block, std::size_t at, platform::FarAddress address) {
    store_word(block, at, address.offset);
    store_word(block, at + 2, address.segment);
}

// Steps 3 to 11 of the test: the interface is there; is it open to 256
// colours? The answer is the depth byte it leaves in the IoBuffer.
std::uint8_t query_interface_depth(DisplayRun& run) {
    DisplayState& display = run.display;
    AdapterInterfaceState& ai = display.adapter_interface;
    store_word(ai.init, 2, run.pc.far_address_of(display.ai_state_area).segment);
    // ai_call drops every call while wide_256 is false, so the test raises the flag for its own
    // calls and lowers it at the end. A caller that goes on to show a picture has to set it again.
    display.wide_256 = true;
    const std::span<std::uint8_t> io(run.state.io_buffer);
    store_word(io, 0, QUERY_30_LENGTH);
    ai_call(run, AI_QUERY_30, io.first(QUERY_30_BLOCK_BYTES));
    open_adapter(run);
    // Replaces what open_adapter stored on success, so the open block leaves the test with 0 here
    // whether or not the open worked.
    ai.open[OPEN_FLAGS] = 0;
    prepare_adapter(run);
    // The first query's 35-byte block covers this byte too, so anything left there must go before
    // the depth is asked for.
    io[DEPTH_BYTE] = 0;  // stays 0 when nothing answers
    store_word(io, 0, QUERY_DEPTH_LENGTH);
    ai_call(run, AI_QUERY_DEPTH, io.first(QUERY_DEPTH_BLOCK_BYTES));
    close_adapter(run);
    display.wide_256 = false;
    return io[DEPTH_BYTE];
}

}  // namespace

bool adapter_interface_in_use(const DisplayState& display) {
    return display.wide_256 && display.banked.banked_adapter == BankedAdapter::NONE;
}

bool probe_adapter_interface(DisplayRun& run) {
    platform::Pc& pc = run.pc;
    const platform::FarAddress vector = pc.interrupt_vector(INTERFACE_INTERRUPT);
    // A vector of 0000:0000 means no handler is installed, and raising the interrupt would jump to
    // address 0; the entry query is made only past this check.
    if (vector.segment != 0 || vector.offset != 0) {
        if (const std::optional<platform::FarAddress> table = pc.adapter_entry_query()) {
            run.display.adapter_interface.entry_table = *table;
            if (query_interface_depth(run) >= DEPTH_256_COLOURS) {
                return true;
            }
        }
    }
    // Reached when there is no handler, no entry table or a depth below 8. When the interface
    // passes, this detection is skipped and banked_adapter keeps its initial NONE, which is what
    // later steers pictures to the interface.
    return detect_banked_adapter(pc, run.display.banked);
}

void ai_call(DisplayRun& run, AiFunction function, std::span<std::uint8_t> block) {
    if (!adapter_interface_in_use(run.display)) {
        return;
    }
    platform::Pc& pc = run.pc;
    const platform::FarAddress table = run.display.adapter_interface.entry_table;
    // Each table entry is a four-byte far pointer, offset word first. With the table at offset
    // 0x0100, function 3 has its offset at 0x010C and its segment at 0x010E.
    const auto slot = static_cast<std::uint16_t>(table.offset + 4 * function);
    const platform::FarAddress entry{
        platform::read_memory_word(pc, {table.segment, static_cast<std::uint16_t>(slot + 2)}),
        platform::read_memory_word(pc, {table.segment, slot})};
    pc.far_call(entry, pc.far_address_of(block));
}

void open_adapter(DisplayRun& run) {
    AdapterInterfaceState& ai = run.display.adapter_interface;
    ai_call(run, AI_OPEN, ai.open);
    // A status other than 0 is a refused open: it beeps and leaves the flags byte alone, and the
    // caller is not told.
    if (ai.open[OPEN_STATUS] != 0) {
        beep(run);
        return;
    }
    ai.open[OPEN_FLAGS] = AI_OPEN_FLAGS_START;
}

void prepare_adapter(DisplayRun& run) {
    AdapterInterfaceState& ai = run.display.adapter_interface;
    ai_call(run, AI_INIT, ai.init);
    ai_call(run, AI_SETUP_14, ai.setup_14);
    ai_call(run, AI_SETUP_20, ai.setup_20);
    store_word(ai.setup_9, 2, SETUP_9_WORD);
    ai_call(run, AI_SETUP_9, ai.setup_9);
}

void close_adapter(DisplayRun& run) {
    AdapterInterfaceState& ai = run.display.adapter_interface;
    // The colour is set to 0 before the fill that clears the screen, and the close comes last,
    // since the fill still needs the open interface.
    store_word(ai.set_colour, 2, 0);
    ai_call(run, AI_SET_COLOUR, ai.set_colour);
    store_word(ai.fill_rectangle, 2, 0);
    store_word(ai.fill_rectangle, 4, 0);
    store_word(ai.fill_rectangle, 6, SCREEN_WIDTH);
    store_word(ai.fill_rectangle, 8, SCREEN_HEIGHT);
    ai_call(run, AI_FILL_RECTANGLE, ai.fill_rectangle);
    ai_call(run, AI_CLOSE, ai.close);
}

void load_adapter_palette(DisplayRun& run, std::uint16_t first,
                          std::span<std::uint8_t, 8> entries) {
    if (!adapter_interface_in_use(run.display)) {
        return;
    }
    AdapterInterfaceState& ai = run.display.adapter_interface;
    store_word(ai.load_palette, 4, first);
    // Two entries of four bytes each, which is why `entries` is fixed at 8 bytes.
    store_word(ai.load_palette, 6, 2);
    put_far(ai.load_palette, 8, run.pc.far_address_of(entries));
    ai_call(run, AI_LOAD_PALETTE, ai.load_palette);
}

void write_adapter_strip(DisplayRun& run, std::uint16_t x, std::uint16_t y, std::uint16_t width,
                         std::uint16_t height, std::span<std::uint8_t> pixels) {
    if (!adapter_interface_in_use(run.display)) {
        return;
    }
    AdapterInterfaceState& ai = run.display.adapter_interface;
    store_word(ai.begin_block_write, 2, FORMAT_8_BITS);
    store_word(ai.begin_block_write, 4, width);
    store_word(ai.begin_block_write, 6, height);
    store_word(ai.begin_block_write, 8, x);
    store_word(ai.begin_block_write, 10, y);
    ai_call(run, AI_BEGIN_BLOCK_WRITE, ai.begin_block_write);
    put_far(ai.block_data, 2, run.pc.far_address_of(pixels));
    // The byte count has to fit in 16 bits; a strip of 10 lines of 640 pixels gives 6400.
    store_word(ai.block_data, 6, static_cast<std::uint16_t>(pixels.size()));
    ai_call(run, AI_BLOCK_DATA, ai.block_data);
}

}  // namespace display
