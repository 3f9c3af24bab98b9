/*
 * Simulates a VGA board with 512 KB of memory seen through a 64 KB window, for two chipsets that
 * differ in where the bank register sits and how its bits are divided. A plain VGA is wrapped
 * inside: it takes the palette, the DAC and the ports not handled here, and outside the extended
 * mode also the window and the screen. In the extended mode the bank register picks the part of
 * this class's own memory that the window shows. That memory is cleared late: reached_ marks how
 * far it is valid, so window accesses call reach() first.
 */
#include "platform/sim/pc/banked_vga.hpp"

#include <algorithm>

namespace platform::sim {

namespace {

constexpr std::size_t BANK_BYTES = 0x10000;
constexpr std::size_t BANKS = 8;  // 512 KB
constexpr std::uint16_t PORT_SEQUENCER_INDEX = 0x3C4;
constexpr std::uint16_t PORT_SEQUENCER_DATA = 0x3C5;
constexpr std::uint16_t ATI_DATA_PORT = ATI_EXTENDED_PORT + 1;
// A mode set programs the VGA as for mode 0x13 (256 colours, the default
// DAC); the extended memory layout is the chipset's.
constexpr std::uint8_t VGA_MODE_256_COLOURS = 0x13;

}  // namespace

// reached_ starts at the full size, so nothing is cleared late until an extended mode set puts it
// to 0.
BankedVga::BankedVga(BankedChipset chipset, std::uint8_t bank_register)
    : chipset_(chipset),
      memory_(make_zeroed<Memory>()),
      reached_(memory_->size()),
      bank_register_(bank_register) {}

std::uint8_t BankedVga::extended_mode_number() const {
    return chipset_ == BankedChipset::ATI ? ATI_MODE_640X480X256 : GENOA_MODE_640X480X256;
}

bool BankedVga::set_mode(std::uint8_t mode) {
    if (mode != extended_mode_number()) {
        // A mode the VGA refuses leaves the extended mode as it was.
        if (!vga_.set_mode(mode)) {
            return false;
        }
        extended_ = false;
        return true;
    }
    vga_.set_mode(VGA_MODE_256_COLOURS);
    // Stands in for clearing all 512 KB: old bytes from here on count as zero until reach()
    // overwrites them. The bank register keeps its value through a mode set.
    reached_ = 0;
    extended_ = true;
    return true;
}

void BankedVga::set_palette_registers(std::span<const std::uint8_t, 17> registers) {
    vga_.set_palette_registers(registers);
}

void BankedVga::set_colour_registers(std::uint16_t first, std::uint16_t count,
                                     std::span<const std::uint8_t> rgb) {
    vga_.set_colour_registers(first, count, rgb);
}

bool BankedVga::has_port(std::uint16_t port) const {
    if (chipset_ == BankedChipset::ATI && (port == ATI_EXTENDED_PORT || port == ATI_DATA_PORT)) {
        return true;
    }
    return vga_.has_port(port);
}

std::uint8_t BankedVga::port_in(std::uint16_t port) {
    if (chipset_ == BankedChipset::ATI) {
        if (port == ATI_EXTENDED_PORT) {
            return extended_index_;
        }
        if (port == ATI_DATA_PORT) {
            return extended_index_ == ATI_BANK_REGISTER ? bank_register_
                                                        : extended_registers_[extended_index_];
        }
    } else if (port == PORT_SEQUENCER_DATA && sequencer_index_ == GENOA_BANK_REGISTER) {
        return bank_register_;
    }
    return vga_.port_in(port);
}

void BankedVga::port_out(std::uint16_t port, std::uint8_t value) {
    if (chipset_ == BankedChipset::ATI) {
        if (port == ATI_EXTENDED_PORT) {
            extended_index_ = value;
            return;
        }
        if (port == ATI_DATA_PORT) {
            if (extended_index_ == ATI_BANK_REGISTER) {
                bank_register_ = value;
            } else {
                extended_registers_[extended_index_] = value;
            }
            return;
        }
    } else {
        if (port == PORT_SEQUENCER_INDEX) {
            // The index goes on to the VGA as well, which needs it for its own sequencer
            // registers; only the bank register's data is kept from it.
            sequencer_index_ = value;
        } else if (port == PORT_SEQUENCER_DATA && sequencer_index_ == GENOA_BANK_REGISTER) {
            bank_register_ = value;
            return;
        }
    }
    vga_.port_out(port, value);
}

// ATI has one bank for reading and writing, in bits 1 to 3: 0x0A selects bank 5. Genoa writes by
// bits 0 to 2 and reads by bits 3 to 5: 0x1A writes to bank 2 and reads from bank 3.
std::uint8_t BankedVga::write_bank() const {
    if (chipset_ == BankedChipset::ATI) {
        return static_cast<std::uint8_t>((bank_register_ >> 1) & (BANKS - 1));
    }
    return static_cast<std::uint8_t>(bank_register_ & (BANKS - 1));
}

std::uint8_t BankedVga::read_bank() const {
    if (chipset_ == BankedChipset::ATI) {
        return write_bank();
    }
    return static_cast<std::uint8_t>((bank_register_ >> 3) & (BANKS - 1));
}

std::size_t BankedVga::linear(std::uint8_t bank, std::uint16_t offset) const {
    // The largest result, bank 7 with offset 0xFFFF, is 0x7FFFF, the last byte of the 512 KB.
    return bank * BANK_BYTES + offset;
}

// Clears the gap up to `end` and moves the mark there. With 100 bytes reached, an access to byte
// 5000 clears bytes 100 to 5000 and sets the mark to 5001.
void BankedVga::reach(std::size_t end) {
    if (reached_ < end) {
        std::fill(memory_->begin() + static_cast<std::ptrdiff_t>(reached_),
                  memory_->begin() + static_cast<std::ptrdiff_t>(end), std::uint8_t{0});
        reached_ = end;
    }
}

std::uint8_t BankedVga::read_window(std::uint16_t offset) {
    if (!extended_) {
        return vga_.read_window(offset);
    }
    const std::size_t at = linear(read_bank(), offset);
    // Reads need this too, or they could return bytes of an earlier picture.
    reach(at + 1);
    return (*memory_)[at];
}

void BankedVga::write_window(std::uint16_t offset, std::uint8_t value) {
    if (extended_) {
        const std::size_t at = linear(write_bank(), offset);
        reach(at + 1);
        (*memory_)[at] = value;
    } else {
        vga_.write_window(offset, value);
    }
}

void BankedVga::write_window(std::uint16_t offset, std::span<const std::uint8_t> bytes) {
    if (!extended_) {
        vga_.write_window(offset, bytes);
        return;
    }
    // Bytes past the window's end are dropped and do not run into the next bank: offset 0xFFF0
    // leaves room for 16.
    const std::size_t count = std::min(bytes.size(), BANK_BYTES - offset);
    const std::size_t at = linear(write_bank(), offset);
    reach(at + count);
    std::copy_n(bytes.begin(), count, memory_->begin() + static_cast<std::ptrdiff_t>(at));
}

void BankedVga::write_window_after_port(std::uint16_t port, std::span<const PortedBytes> pieces) {
    // The VGA's sequencer data, unless it is the bank register: no write
    // there changes the bank, the index or the mode.
    const bool vga_sequencer =
        port == PORT_SEQUENCER_DATA &&
        (chipset_ == BankedChipset::ATI || sequencer_index_ != GENOA_BANK_REGISTER);
    // In the extended mode the bytes belong in this class's memory, and a write to the bank
    // register has to be seen here, so neither case may go to the wrapped VGA.
    if (vga_sequencer && !extended_) {
        vga_.write_window_after_port(port, pieces);
    } else {
        VideoAdapter::write_window_after_port(port, pieces);
    }
}

ScreenReading BankedVga::screen_reading() const {
    if (!extended_) {
        return vga_.screen_reading();
    }
    ScreenImage image;
    image.width = EXTENDED_WIDTH;
    image.height = EXTENDED_HEIGHT;
    // What was not reached since the mode set is still clear.
    const std::size_t shown = std::size_t{EXTENDED_WIDTH} * EXTENDED_HEIGHT;
    // Copies only the valid part, as memory past the mark may still hold an earlier picture; the
    // resize below adds the rest as zeros.
    image.pixels.assign(memory_->begin(),
                        memory_->begin() + static_cast<std::ptrdiff_t>(std::min(reached_, shown)));
    image.pixels.resize(shown, 0);
    const VgaDac& dac = vga_.dac();
    image.colours.resize(DAC_REGISTERS);
    for (std::size_t i = 0; i < DAC_REGISTERS; ++i) {
        // The pixels stay as stored and the mask is worked into the colour table instead: with a
        // mask of 0x0F, entry 0x1F gets colour 15.
        image.colours[i] = dac.colour(static_cast<std::uint8_t>(i & dac.pel_mask()));
    }
    return ScreenReading(std::move(image));
}

// `bank_register` is what the register holds until the program first writes it.
std::unique_ptr<VideoAdapter> make_ati_vga_wonder(std::uint8_t bank_register) {
    return std::make_unique<BankedVga>(BankedChipset::ATI, bank_register);
}

std::unique_ptr<VideoAdapter> make_genoa_super_vga(std::uint8_t bank_register) {
    return std::make_unique<BankedVga>(BankedChipset::GENOA, bank_register);
}

}  // namespace platform::sim
