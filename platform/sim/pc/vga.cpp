/*
 * Models a VGA: the registers behind its ports, the memory window, and the screen they make
 * together. set_mode loads register defaults from the MODES table; after that, port writes and the
 * BIOS register calls change the same state, split between planes_, dac_ and attributes_. Window
 * accesses reach planes_ only while it reports the window as mapped. screen_reading asks the last
 * mode set whether there are graphics and how many lines, but takes the colours and the pixel
 * format from the registers as they stand.
 */
#include "platform/sim/pc/vga.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace platform::sim {

namespace {

constexpr std::uint16_t PORT_ATTRIBUTE = 0x3C0;
constexpr std::uint16_t PORT_ATTRIBUTE_READ = 0x3C1;
constexpr std::uint16_t PORT_MISC_OUTPUT = 0x3C2;
constexpr std::uint16_t PORT_SEQUENCER_INDEX = 0x3C4;
constexpr std::uint16_t PORT_SEQUENCER_DATA = 0x3C5;
constexpr std::uint16_t PORT_PEL_MASK = 0x3C6;
constexpr std::uint16_t PORT_DAC_READ_INDEX = 0x3C7;
constexpr std::uint16_t PORT_DAC_WRITE_INDEX = 0x3C8;
constexpr std::uint16_t PORT_DAC_DATA = 0x3C9;
constexpr std::uint16_t PORT_FEATURE_READ = 0x3CA;
constexpr std::uint16_t PORT_MISC_READ = 0x3CC;
constexpr std::uint16_t PORT_GRAPHICS_INDEX = 0x3CE;
constexpr std::uint16_t PORT_GRAPHICS_DATA = 0x3CF;
constexpr std::uint16_t PORT_INPUT_STATUS_1 = 0x3DA;

constexpr std::uint8_t MODE_CONTROL_PALETTE_BITS_5_4 = 0x80;
constexpr std::uint8_t MODE_CONTROL_256_COLOURS = 0x40;
constexpr int BYTES_PER_PLANAR_LINE = 80;
constexpr int PLANAR_WIDTH = 640;
constexpr int CHAINED_WIDTH = 320;
constexpr int CHAINED_HEIGHT = 200;

using PaletteRegisters = std::array<std::uint8_t, 16>;

// The palette registers the BIOS loads: CGA colours in 200-line modes (the
// bright ones at 0x10 to 0x17 of the CGA table), EGA colours (brown at 0x14,
// the bright ones at 0x38 to 0x3F) in text and the 350- and 480-line modes,
// the identity in mode 0x13.
constexpr PaletteRegisters PALETTE_CGA = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                          0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr PaletteRegisters PALETTE_EGA = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr PaletteRegisters PALETTE_IDENTITY = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                               0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};

// What set_mode loads for one mode. screen_reading goes by `lines` later, both to tell text from
// graphics and as the height of a 16-colour screen.
struct ModeDefaults {
    std::uint8_t mode;
    int lines;  // 0 for text
    std::uint8_t misc_output;
    std::uint8_t map_mask;
    std::uint8_t memory_mode;
    std::uint8_t graphics_mode;
    std::uint8_t graphics_misc;
    std::uint8_t colour_dont_care;
    std::uint8_t mode_control;
    const PaletteRegisters* palette;
    const VgaDac::Table& (*dac)();
};

// The 0x40 in the last mode control value, 0x41, is MODE_CONTROL_256_COLOURS, which makes
// screen_reading take mode 0x13 as one byte a pixel.
constexpr std::array<ModeDefaults, 5> MODES = {{
    {0x03, 0, 0x67, 0x03, 0x02, 0x10, 0x0E, 0x00, 0x0C, &PALETTE_EGA, default_64_colour_table},
    {0x0E, 200, 0x63, 0x0F, 0x06, 0x00, 0x05, 0x0F, 0x01, &PALETTE_CGA, default_cga_colour_table},
    {0x10, 350, 0xA3, 0x0F, 0x06, 0x00, 0x05, 0x0F, 0x01, &PALETTE_EGA, default_64_colour_table},
    {0x12, 480, 0xE3, 0x0F, 0x06, 0x00, 0x05, 0x0F, 0x01, &PALETTE_EGA, default_64_colour_table},
    {0x13, 200, 0x63, 0x0F, 0x0E, 0x40, 0x05, 0x0F, 0x41, &PALETTE_IDENTITY,
     default_256_colour_table},
}};

const ModeDefaults* find_mode(std::uint8_t mode) {
    const auto* found = std::find_if(MODES.begin(), MODES.end(),
                                     [mode](const ModeDefaults& m) { return m.mode == mode; });
    return found == MODES.end() ? nullptr : found;
}

}  // namespace

Vga::Vga() {
    set_mode(0x03);
}

// An unknown mode returns false before anything has changed. Otherwise registers and memory are
// reset, but the index registers last selected through the ports stay.
bool Vga::set_mode(std::uint8_t mode) {
    const ModeDefaults* defaults = find_mode(mode);
    if (defaults == nullptr) {
        return false;
    }
    mode_ = mode;
    misc_output_ = defaults->misc_output;
    // Clearing all the registers first keeps settings made through the ports, such as a write
    // mode, from outliving the mode change; those that must not be zero are written after.
    for (std::uint8_t i = 0; i < SEQ_REGISTERS; ++i) {
        planes_.write_sequencer(i, 0);
    }
    planes_.write_sequencer(SEQ_MAP_MASK, defaults->map_mask);
    planes_.write_sequencer(SEQ_MEMORY_MODE, defaults->memory_mode);
    for (std::uint8_t i = 0; i < GC_REGISTERS; ++i) {
        planes_.write_graphics(i, 0);
    }
    planes_.write_graphics(GC_MODE, defaults->graphics_mode);
    planes_.write_graphics(GC_MISCELLANEOUS, defaults->graphics_misc);
    planes_.write_graphics(GC_COLOUR_DONT_CARE, defaults->colour_dont_care);
    // Bits masked out come from the latches instead of the written byte, so a mask left at 0 would
    // keep the processor's data out of the planes.
    planes_.write_graphics(GC_BIT_MASK, 0xFF);
    std::copy(defaults->palette->begin(), defaults->palette->end(), attributes_.begin());
    attributes_[ATTR_MODE_CONTROL] = defaults->mode_control;
    attributes_[ATTR_OVERSCAN] = 0;
    attributes_[ATTR_PLANE_ENABLE] = 0x0F;
    attributes_[ATTR_PEL_PANNING] = 0;
    attributes_[ATTR_COLOUR_SELECT] = 0;
    // The next write to 0x3C0 is taken as an index, even if the program had left an index without
    // its data.
    attribute_data_next_ = false;
    dac_.load_table(defaults->dac());
    dac_.write_pel_mask(0xFF);
    if (defaults->lines == 0) {
        // Text: blanks (plane 0) in light grey on black (plane 1).
        planes_.fill(0);
        planes_.fill_plane(0, 0x20);
        planes_.fill_plane(1, 0x07);
    } else {
        planes_.fill(0);
    }
    return true;
}

void Vga::set_palette_registers(std::span<const std::uint8_t, 17> registers) {
    for (std::size_t i = 0; i < 16; ++i) {
        attributes_[i] = static_cast<std::uint8_t>(registers[i] & 0x3F);
    }
    attributes_[ATTR_OVERSCAN] = registers[16];
}

void Vga::set_colour_registers(std::uint16_t first, std::uint16_t count,
                               std::span<const std::uint8_t> rgb) {
    dac_.load(first, count, rgb);
}

bool Vga::has_port(std::uint16_t port) const {
    return (port >= PORT_ATTRIBUTE && port <= PORT_GRAPHICS_DATA) || port == PORT_INPUT_STATUS_1;
}

std::uint8_t Vga::port_in(std::uint16_t port) {
    switch (port) {
        case PORT_ATTRIBUTE:
            return attribute_index_;
        case PORT_ATTRIBUTE_READ:
            // Bit 5 of the index is not part of the register number: 0x30 reads register 0x10.
            // This read leaves the flip-flop alone.
            return attribute(attribute_index_ & 0x1F);
        case PORT_SEQUENCER_INDEX:
            return sequencer_index_;
        case PORT_SEQUENCER_DATA:
            return planes_.sequencer(sequencer_index_);
        case PORT_PEL_MASK:
            return dac_.pel_mask();
        case PORT_DAC_READ_INDEX:
            return dac_.state();
        case PORT_DAC_WRITE_INDEX:
            return dac_.write_index();
        case PORT_DAC_DATA:
            return dac_.read_data();
        case PORT_FEATURE_READ:
            return 0x00;
        case PORT_MISC_READ:
            return misc_output_;
        case PORT_GRAPHICS_INDEX:
            return graphics_index_;
        case PORT_GRAPHICS_DATA:
            return planes_.graphics(graphics_index_);
        case PORT_INPUT_STATUS_1:
            // Reading the status resets the attribute flip-flop to the index;
            // retrace and display-enable toggle so that waiting loops end.
            attribute_data_next_ = false;
            // Bits 3 and 0 flip together, so two reads in a row see each of them both set and
            // clear.
            input_status_ ^= 0x09;
            return input_status_;
        default:
            return 0xFF;
    }
}

void Vga::port_out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case PORT_ATTRIBUTE:
            // Index and data share this port in turn: 0x10 then 0x41 puts 0x41 in register 0x10.
            // The turn passes even when the index names no register, so the next write is an index
            // again.
            if (attribute_data_next_) {
                const auto index = static_cast<std::uint8_t>(attribute_index_ & 0x1F);
                if (index < ATTR_REGISTERS) {
                    attributes_[index] = value;
                }
            } else {
                attribute_index_ = static_cast<std::uint8_t>(value & 0x3F);
            }
            attribute_data_next_ = !attribute_data_next_;
            return;
        case PORT_MISC_OUTPUT:
            misc_output_ = value;
            return;
        case PORT_SEQUENCER_INDEX:
            sequencer_index_ = value;
            return;
        case PORT_SEQUENCER_DATA:
            planes_.write_sequencer(sequencer_index_, value);
            return;
        case PORT_PEL_MASK:
            dac_.write_pel_mask(value);
            return;
        case PORT_DAC_READ_INDEX:
            dac_.start_read(value);
            return;
        case PORT_DAC_WRITE_INDEX:
            dac_.start_write(value);
            return;
        case PORT_DAC_DATA:
            dac_.write_data(value);
            return;
        case PORT_GRAPHICS_INDEX:
            graphics_index_ = value;
            return;
        case PORT_GRAPHICS_DATA:
            planes_.write_graphics(graphics_index_, value);
            return;
        default:
            return;
    }
}

std::uint8_t Vga::read_window(std::uint16_t offset) {
    return planes_.window_mapped() ? planes_.read(offset) : 0xFF;
}

void Vga::write_window(std::uint16_t offset, std::uint8_t value) {
    if (planes_.window_mapped()) {
        planes_.write(offset, value);
    }
}

void Vga::write_window(std::uint16_t offset, std::span<const std::uint8_t> bytes) {
    if (planes_.window_mapped()) {
        planes_.write_span(offset, bytes);
    }
}

// Has the effect of port_out and write_window for each piece in turn, but asks for the mapping
// just once. That holds only for the sequencer's data port: a write to the graphics data port can
// change the mapping between pieces, so other ports go the general way.
void Vga::write_window_after_port(std::uint16_t port, std::span<const PortedBytes> pieces) {
    if (port != PORT_SEQUENCER_DATA) {
        VideoAdapter::write_window_after_port(port, pieces);
        return;
    }
    // The sequencer's registers leave the memory map as it is.
    const bool mapped = planes_.window_mapped();
    if (mapped && sequencer_index_ == SEQ_MAP_MASK) {
        planes_.write_spans_after_map_masks(pieces);
        return;
    }
    // Also taken for map masks while the window is unmapped, since the register must still end up
    // with the last piece's value.
    for (const PortedBytes& piece : pieces) {
        planes_.write_sequencer(sequencer_index_, piece.value);
        if (mapped) {
            planes_.write_span(piece.offset, piece.bytes);
        }
    }
}

std::uint8_t Vga::attribute(std::uint8_t index) const {
    return index < ATTR_REGISTERS ? attributes_[index] : 0xFF;
}

// A palette register gives six bits of the DAC index and the colour select register the rest. With
// palette 0x14 and select 0x06, bits 3-2 of the select give 0x40, so the index is 0x54. With
// MODE_CONTROL_PALETTE_BITS_5_4 set, bits 1-0 of the select replace bits 5-4 of the palette: 0x40,
// 0x20 and 0x04 make 0x64.
std::uint8_t Vga::dac_index_of(std::uint8_t value) const {
    const std::uint8_t palette = attributes_[value & 0x0F];
    const std::uint8_t select = attributes_[ATTR_COLOUR_SELECT];
    const auto high = static_cast<std::uint8_t>((select & 0x0C) << 4);
    if ((attributes_[ATTR_MODE_CONTROL] & MODE_CONTROL_PALETTE_BITS_5_4) != 0) {
        return static_cast<std::uint8_t>(high | ((select & 0x03) << 4) | (palette & 0x0F));
    }
    return static_cast<std::uint8_t>(high | (palette & 0x3F));
}

ScreenReading Vga::screen_reading() const {
    const ModeDefaults* defaults = find_mode(mode_);
    if (defaults == nullptr || defaults->lines == 0) {
        return {};
    }
    // The register decides, not the mode, so a program that changes this bit through 0x3C0 in a
    // graphics mode changes how the same memory is read.
    if ((attributes_[ATTR_MODE_CONTROL] & MODE_CONTROL_256_COLOURS) != 0) {
        return ScreenReading(chained_screen());
    }
    return planar_screen(defaults->lines);
}

ScreenReading Vga::planar_screen(int height) const {
    const std::size_t bytes = static_cast<std::size_t>(height) * BYTES_PER_PLANAR_LINE;
    // ScreenReading needs a width that is a multiple of 128 pixels, which is 16 bytes a line; 640
    // is 5 * 128.
    static_assert(BYTES_PER_PLANAR_LINE % 16 == 0);
    std::vector<Rgb6> colours(16);
    // The sixteen colours are worked out now, so later changes to the palette or DAC do not reach
    // this reading. The PEL mask applies last, on the finished index: with a mask of 0x0F, index
    // 0x38 shows register 0x08.
    for (std::uint8_t i = 0; i < 16; ++i) {
        colours[i] = dac_.colour(dac_index_of(i) & dac_.pel_mask());
    }
    return {{planes_.plane_start(0, bytes), planes_.plane_start(1, bytes),
             planes_.plane_start(2, bytes), planes_.plane_start(3, bytes)},
            PLANAR_WIDTH,
            height,
            attributes_[ATTR_PLANE_ENABLE],
            std::move(colours)};
}

ScreenImage Vga::chained_screen() const {
    ScreenImage image;
    image.width = CHAINED_WIDTH;
    image.height = CHAINED_HEIGHT;
    image.pixels.resize(static_cast<std::size_t>(CHAINED_WIDTH) * CHAINED_HEIGHT);
    planes_.read_chained(image.pixels);
    image.colours.resize(DAC_REGISTERS);
    // The pixel bytes are DAC indices that bypass the attribute palette and keep their raw values.
    // The PEL mask goes into the colour table instead: with a mask of 0x0F, entry 0x25 holds the
    // colour of register 0x05.
    for (std::size_t i = 0; i < DAC_REGISTERS; ++i) {
        image.colours[i] = dac_.colour(static_cast<std::uint8_t>(i & dac_.pel_mask()));
    }
    return image;
}

}  // namespace platform::sim
