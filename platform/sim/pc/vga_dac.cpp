/*
 * Builds the three default colour tables at compile time and runs the colour registers behind the
 * DAC's data port. Setting a read or write index restarts the cycle at red, and three data
 * accesses then move one register before the index advances. The two indices are separate but
 * share one step counter, so a colour has to be finished in one direction before the other begins.
 * Block loads go straight to the registers and leave indices and step alone.
 */
#include "platform/sim/pc/vga_dac.hpp"

namespace platform::sim {

namespace {

constexpr std::uint8_t SIX_BITS = 0x3F;

// The 16 colours of the text and CGA palettes: brown (6) has its green at
// one third, the bright colours add one third to each component.
constexpr Rgb6 standard_colour(unsigned colour) {
    // The sum peaks at 0x2A + 0x15 = 0x3F, so it fits six bits. Colour 12 (binary 1100) gives red
    // 0x3F, green 0x15 and blue 0x15.
    const auto part = [colour](unsigned bit) -> std::uint8_t {
        std::uint8_t value = (colour & bit) != 0 ? 0x2A : 0x00;
        if ((colour & 0x08) != 0) {
            value = static_cast<std::uint8_t>(value + 0x15);
        }
        return value;
    };
    Rgb6 rgb{part(4), part(2), part(1)};
    // Only 6 itself is changed; its bright partner 14 keeps full green and stays yellow.
    if (colour == 6) {
        rgb.green = 0x15;
    }
    return rgb;
}

// One ring of 24 hues from blue over red, yellow, green and cyan back to
// blue, with `levels` running from the weakest to the strongest component.
constexpr void put_hue_ring(VgaDac::Table& table, std::size_t start,
                            const std::array<std::uint8_t, 5>& levels) {
    const std::uint8_t low = levels[0];
    const std::uint8_t high = levels[4];
    std::size_t at = start;
    for (int i = 0; i < 5; ++i) {
        table[at++] = {levels[i], low, high};  // red rises
    }
    // Starts at 3 because the loop before already wrote the corner with level 4. The six runs give
    // 5 + 4 + 4 + 4 + 4 + 3 = 24 entries.
    for (int i = 3; i >= 0; --i) {
        table[at++] = {high, low, levels[i]};  // blue falls
    }
    for (int i = 1; i < 5; ++i) {
        table[at++] = {high, levels[i], low};  // green rises
    }
    for (int i = 3; i >= 0; --i) {
        table[at++] = {levels[i], high, low};  // red falls
    }
    for (int i = 1; i < 5; ++i) {
        table[at++] = {low, high, levels[i]};  // blue rises
    }
    // Stops at 1, since level 0 would repeat the ring's first entry.
    for (int i = 3; i >= 1; --i) {
        table[at++] = {low, levels[i], high};  // green falls
    }
}

constexpr VgaDac::Table make_256_colour_table() {
    VgaDac::Table table{};
    for (unsigned i = 0; i < 16; ++i) {
        table[i] = standard_colour(i);
    }
    constexpr std::array<std::uint8_t, 16> GREYS = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                                    0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
    for (std::size_t i = 0; i < GREYS.size(); ++i) {
        table[16 + i] = {GREYS[i], GREYS[i], GREYS[i]};
    }
    // Three intensities, each with high, moderate and low saturation.
    constexpr std::array<std::array<std::uint8_t, 5>, 9> RINGS = {{
        {0x00, 0x10, 0x1F, 0x2F, 0x3F},
        {0x1F, 0x27, 0x2F, 0x37, 0x3F},
        {0x2D, 0x31, 0x36, 0x3A, 0x3F},
        {0x00, 0x07, 0x0E, 0x15, 0x1C},
        {0x0E, 0x11, 0x15, 0x18, 0x1C},
        {0x14, 0x16, 0x18, 0x1A, 0x1C},
        {0x00, 0x04, 0x08, 0x0C, 0x10},
        {0x08, 0x0A, 0x0C, 0x0E, 0x10},
        {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
    }};
    // The last ring starts at 32 + 8 * 24 = 224 and ends at 247; 248 to 255 stay black from the
    // zeroed table.
    for (std::size_t ring = 0; ring < RINGS.size(); ++ring) {
        put_hue_ring(table, 32 + ring * 24, RINGS[ring]);
    }
    return table;
}

constexpr VgaDac::Table make_64_colour_table() {
    VgaDac::Table table{};
    for (unsigned i = 0; i < 64; ++i) {
        // Index 0x14 sets red's primary and green's secondary bit, giving 0x2A, 0x15, 0x00, the
        // same brown as standard colour 6.
        const auto part = [i](unsigned primary, unsigned secondary) {
            return static_cast<std::uint8_t>(((i & primary) != 0 ? 0x2A : 0) +
                                             ((i & secondary) != 0 ? 0x15 : 0));
        };
        table[i] = {part(0x04, 0x20), part(0x02, 0x10), part(0x01, 0x08)};
    }
    return table;
}

constexpr VgaDac::Table make_cga_colour_table() {
    VgaDac::Table table{};
    for (unsigned i = 0; i < 64; ++i) {
        // Moves bit 4 down to the intensity bit of standard_colour: 0x16 becomes 14, while 0x08
        // becomes 0.
        table[i] = standard_colour((i & 0x07) | ((i & 0x10) != 0 ? 0x08 : 0));
    }
    return table;
}

constexpr VgaDac::Table TABLE_256 = make_256_colour_table();
constexpr VgaDac::Table TABLE_64 = make_64_colour_table();
constexpr VgaDac::Table TABLE_CGA = make_cga_colour_table();

}  // namespace

void VgaDac::load(std::uint16_t first, std::uint16_t count, std::span<const std::uint8_t> rgb) {
    // The last condition demands a whole triple, so 7 bytes fill two registers and the odd byte is
    // ignored.
    for (std::size_t i = 0; i < count && first + i < DAC_REGISTERS && 3 * i + 2 < rgb.size(); ++i) {
        registers_[first + i] = {static_cast<std::uint8_t>(rgb[3 * i] & SIX_BITS),
                                 static_cast<std::uint8_t>(rgb[3 * i + 1] & SIX_BITS),
                                 static_cast<std::uint8_t>(rgb[3 * i + 2] & SIX_BITS)};
    }
}

void VgaDac::start_read(std::uint8_t index) {
    read_index_ = index;
    // Drops a half-finished triple.
    step_ = 0;
    reading_ = true;
}

void VgaDac::start_write(std::uint8_t index) {
    write_index_ = index;
    step_ = 0;
    reading_ = false;
}

void VgaDac::write_data(std::uint8_t value) {
    const auto six = static_cast<std::uint8_t>(value & SIX_BITS);
    switch (step_) {
        case 0:
            pending_.red = six;
            step_ = 1;
            return;
        case 1:
            pending_.green = six;
            step_ = 2;
            return;
        default:
            pending_.blue = six;
            // The register changes only here, so an unfinished triple never shows a mixed colour.
            registers_[write_index_] = pending_;
            // The 8-bit index wraps from 255 to 0 and so stays inside the table.
            ++write_index_;
            step_ = 0;
            return;
    }
}

std::uint8_t VgaDac::read_data() {
    const Rgb6& rgb = registers_[read_index_];
    switch (step_) {
        case 0:
            step_ = 1;
            return rgb.red;
        case 1:
            step_ = 2;
            return rgb.green;
        default:
            step_ = 0;
            // The reference was bound before this step, so blue still comes from the register just
            // read.
            ++read_index_;
            return rgb.blue;
    }
}

const VgaDac::Table& default_256_colour_table() {
    return TABLE_256;
}

const VgaDac::Table& default_64_colour_table() {
    return TABLE_64;
}

const VgaDac::Table& default_cga_colour_table() {
    return TABLE_CGA;
}

}  // namespace platform::sim
