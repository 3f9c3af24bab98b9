/*
 * Recognises an ATI or Genoa adapter by bytes in its ROM and copies picture lines to the screen
 * through a 64 KB window that shows one bank at a time. Detection fills the BankedAdapterInfo that
 * select_bank goes by, so it has to come before the first strip. show_banked_strip works out the
 * bank from the line number and moves to the next bank in the middle of a line where needed,
 * relying on the current bank that select_bank records.
 */
#include "display/banked_adapter.hpp"
#include "platform/byte_order.hpp"

#include <algorithm>

namespace display {

namespace {

constexpr std::uint16_t ROM_SEGMENT = 0xC000;
constexpr std::uint16_t ROM_EXT_PORT = 0x0010;
constexpr std::uint16_t ROM_ATI_SIGNATURE = 0x0031;
constexpr std::uint16_t ROM_ATI_BOARD = 0x0040;
constexpr std::uint16_t ROM_GENOA_POINTER = 0x0037;
constexpr std::uint8_t GENOA_MARK = 0x77;
// AH = 0x12 with AL = the mode and BX = 0x5506: ATI's BIOS changes BP when
// it has that mode.
constexpr std::uint16_t ATI_MODE_CHECK_BX = 0x5506;
// The value BP holds going into the mode check; is_ati takes any other value coming back as a yes.
constexpr std::uint16_t BP_PRESET = 0xFFFF;
constexpr std::uint16_t GENOA_SEQUENCER_INDEX = 0x3C4;
constexpr std::uint8_t GENOA_BANK_REGISTER = 0x06;
constexpr std::uint32_t WINDOW_BYTES = 0x10000;

std::uint8_t rom_byte(platform::Pc& pc, std::uint16_t offset) {
    return pc.read_memory({ROM_SEGMENT, offset});
}

// The tests run from left to right and stop at the first failure, so the BIOS call is made only on
// a board whose ROM already carries the signature and the characters 31.
bool is_ati(platform::Pc& pc, const BankedAdapterInfo& info) {
    return match_rom_signature(pc, ROM_ATI_SIGNATURE, info.rom_signature) &&
           rom_byte(pc, ROM_ATI_BOARD) == '3' && rom_byte(pc, ROM_ATI_BOARD + 1) == '1' &&
           pc.extended_mode_check(MODE_ATI_640X480X256, ATI_MODE_CHECK_BX, BP_PRESET) != BP_PRESET;
}

// The byte at C000:0037 is itself an offset into the ROM, and the mark lies one past it: a pointer
// of 0x50 leads to C000:0051.
bool is_genoa(platform::Pc& pc) {
    const std::uint8_t pointer = rom_byte(pc, ROM_GENOA_POINTER);
    return rom_byte(pc, static_cast<std::uint16_t>(pointer + 1)) == GENOA_MARK;
}

}  // namespace

bool match_rom_signature(platform::Pc& pc, std::uint16_t offset,
                         std::span<const std::uint8_t> reference) {
    // Without two bytes there is no length word to read. A length of 0, in contrast, compares
    // nothing and counts as a match.
    if (reference.size() < 2) {
        return false;
    }
    // A length beyond the bytes given compares only those.
    const std::size_t length =
        std::min<std::size_t>(platform::load_word(reference, 0), reference.size() - 2);
    for (std::size_t i = 0; i < length; ++i) {
        if (rom_byte(pc, static_cast<std::uint16_t>(offset + i)) != reference[2 + i]) {
            return false;
        }
    }
    return true;
}

bool detect_banked_adapter(platform::Pc& pc, BankedAdapterInfo& info) {
    // Read before the maker is known, so on other boards it holds an arbitrary ROM word; only the
    // ATI branch of select_bank uses it.
    info.ext_port = platform::read_memory_word(pc, {ROM_SEGMENT, ROM_EXT_PORT});
    if (is_ati(pc, info)) {
        info.mode_number = MODE_ATI_640X480X256;
        info.banked_adapter = BankedAdapter::ATI;
        return true;
    }
    if (is_genoa(pc)) {
        info.mode_number = MODE_GENOA_640X480X256;
        info.banked_adapter = BankedAdapter::GENOA;
        return true;
    }
    info.banked_adapter = BankedAdapter::NONE;
    return false;
}

void select_bank(platform::Pc& pc, BankedAdapterInfo& info, std::uint8_t bank) {
    info.current_bank = bank;
    switch (info.banked_adapter) {
        case BankedAdapter::ATI: {
            // The register's other bits belong to the board: read, keep,
            // write back with the bank in bits 1 to 4, all without an
            // interrupt in between.
            pc.disable_interrupts();
            pc.port_out(info.ext_port, info.bank_index);
            const std::uint8_t old = pc.port_in(static_cast<std::uint16_t>(info.ext_port + 1));
            // With the default mask 0xE1, bank 4 and an old value of 0xA5: 0xA5 & 0xE1 is 0xA1,
            // and 4 << 1 adds 0x08, giving 0xA9. Only banks 0 to 15 fit in the four bits.
            const auto value = static_cast<std::uint8_t>((old & info.bank_keep_mask) | (bank << 1));
            pc.port_out_word(info.ext_port,
                             static_cast<std::uint16_t>(info.bank_index | (value << 8)));
            pc.enable_interrupts();
            break;
        }
        case BankedAdapter::GENOA: {
            // Write bank in bits 0 to 2, read bank in bits 3 to 5.
            const auto value = static_cast<std::uint8_t>(bank | (bank << 3) | 0x40);
            // A word write sends the low byte to the index port and the high byte to the data port
            // after it. Bank 4 gives 4 | 0x20 | 0x40 = 0x64, so the word is 0x6406.
            pc.port_out_word(GENOA_SEQUENCER_INDEX,
                             static_cast<std::uint16_t>(GENOA_BANK_REGISTER | (value << 8)));
            break;
        }
        case BankedAdapter::NONE:
            break;
    }
}

void show_banked_strip(platform::Pc& pc, BankedAdapterInfo& info, std::uint16_t first_line,
                       std::span<const std::uint8_t, STRIP_BYTES> strip) {
    const std::uint32_t linear = std::uint32_t{first_line} * LINE_BYTES;
    select_bank(pc, info, static_cast<std::uint8_t>(linear / WINDOW_BYTES));
    std::uint32_t window = linear % WINDOW_BYTES;
    for (std::size_t at = 0; at < STRIP_BYTES; at += LINE_BYTES) {
        const auto line = strip.subspan(at, LINE_BYTES);
        if (window < WINDOW_BYTES - LINE_BYTES) {
            pc.copy_to_display(static_cast<std::uint16_t>(window), line);
            window += LINE_BYTES;
            continue;
        }
        // The line reaches the window's last byte: its head fills the
        // window, the next bank takes the rest.
        const std::uint32_t head = WINDOW_BYTES - window;
        pc.copy_to_display(static_cast<std::uint16_t>(window), line.first(head));
        select_bank(pc, info, static_cast<std::uint8_t>(info.current_bank + 1));
        window = 0;
        // A head of 640 means the line ended exactly with the window: nothing is left to copy, and
        // the next line starts at offset 0 of the bank just selected.
        if (head < LINE_BYTES) {
            pc.copy_to_display(0, line.subspan(head));
            window = LINE_BYTES - head;
        }
    }
}

}  // namespace display
