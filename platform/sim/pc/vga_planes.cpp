#include "platform/sim/pc/vga_planes.hpp"

#include <algorithm>

namespace platform::sim {

namespace {

constexpr std::uint8_t WRITE_MODE_BITS = 0x03;
constexpr std::uint8_t READ_MODE_COMPARE = 0x08;
constexpr std::uint8_t MEMORY_MAP_BITS = 0x0C;
constexpr std::uint8_t MAP_A000_128K = 0x00;
constexpr std::uint8_t MAP_A000_64K = 0x04;
constexpr std::uint8_t ALL_PLANES = 0x0F;

std::uint8_t rotate_right(std::uint8_t value, unsigned count) {
    count &= 7;
    if (count == 0) {
        return value;
    }
    return static_cast<std::uint8_t>((value >> count) | (value << (8 - count)));
}

// The logical function of the data rotate register: 0 replace, 1 AND,
// 2 OR, 3 XOR, each with the latch.
std::uint8_t apply_function(std::uint8_t function, std::uint8_t value, std::uint8_t latch) {
    switch (function & 0x03) {
        case 1:
            return value & latch;
        case 2:
            return value | latch;
        case 3:
            return value ^ latch;
        default:
            return value;
    }
}

std::uint8_t all_or_none(bool bit) {
    return bit ? 0xFF : 0x00;
}

}  // namespace

VgaPlanes::VgaPlanes() : planes_(make_zeroed<std::array<Plane, PLANE_COUNT>>()) {}

void VgaPlanes::write_sequencer(std::uint8_t index, std::uint8_t value) {
    if (index < SEQ_REGISTERS) {
        sequencer_[index] = value;
    }
}

std::uint8_t VgaPlanes::sequencer(std::uint8_t index) const {
    return index < SEQ_REGISTERS ? sequencer_[index] : 0xFF;
}

void VgaPlanes::write_graphics(std::uint8_t index, std::uint8_t value) {
    if (index < GC_REGISTERS) {
        graphics_[index] = value;
    }
}

std::uint8_t VgaPlanes::graphics(std::uint8_t index) const {
    return index < GC_REGISTERS ? graphics_[index] : 0xFF;
}

bool VgaPlanes::window_mapped() const {
    const std::uint8_t map = graphics_[GC_MISCELLANEOUS] & MEMORY_MAP_BITS;
    return map == MAP_A000_128K || map == MAP_A000_64K;
}

void VgaPlanes::load_latches(std::uint16_t offset) {
    for (std::size_t p = 0; p < PLANE_COUNT; ++p) {
        latches_[p] = (*planes_)[p][offset];
    }
}

std::uint8_t VgaPlanes::read(std::uint16_t offset) {
    settle();
    load_latches(offset);
    if (chain_4()) {
        return (*planes_)[offset & 3][offset];
    }
    if ((graphics_[GC_MODE] & READ_MODE_COMPARE) == 0) {
        return latches_[graphics_[GC_READ_MAP_SELECT] & 3];
    }
    // Read mode 1: a bit is set where every plane that counts matches the
    // colour compare value.
    std::uint8_t differs = 0;
    for (std::size_t p = 0; p < PLANE_COUNT; ++p) {
        if (((graphics_[GC_COLOUR_DONT_CARE] >> p) & 1) != 0) {
            const std::uint8_t wanted = all_or_none(((graphics_[GC_COLOUR_COMPARE] >> p) & 1) != 0);
            differs |= static_cast<std::uint8_t>(latches_[p] ^ wanted);
        }
    }
    return static_cast<std::uint8_t>(~differs);
}

void VgaPlanes::write(std::uint16_t offset, std::uint8_t value) {
    settle();
    dirty_ = ALL_PLANES;
    std::uint8_t map_mask = sequencer_[SEQ_MAP_MASK];
    if (chain_4()) {
        // 256-colour addressing: the low two address bits choose the plane.
        map_mask &= static_cast<std::uint8_t>(1U << (offset & 3));
    }
    const std::uint8_t rotate = graphics_[GC_DATA_ROTATE];
    const auto function = static_cast<std::uint8_t>(rotate >> 3);
    const std::uint8_t set_reset = graphics_[GC_SET_RESET];
    const std::uint8_t enable = graphics_[GC_ENABLE_SET_RESET];
    std::uint8_t bit_mask = graphics_[GC_BIT_MASK];
    const std::uint8_t rotated = rotate_right(value, rotate & 7);
    const auto write_mode = static_cast<std::uint8_t>(graphics_[GC_MODE] & WRITE_MODE_BITS);
    if (write_mode == 3) {
        bit_mask &= rotated;
    }
    for (std::size_t p = 0; p < PLANE_COUNT; ++p) {
        if (((map_mask >> p) & 1) == 0) {
            continue;
        }
        const std::uint8_t latch = latches_[p];
        std::uint8_t result = 0;
        switch (write_mode) {
            case 0: {
                const std::uint8_t data =
                    ((enable >> p) & 1) != 0 ? all_or_none(((set_reset >> p) & 1) != 0) : rotated;
                result = apply_function(function, data, latch);
                break;
            }
            case 1:
                (*planes_)[p][offset] = latch;
                continue;
            case 2:
                result = apply_function(function, all_or_none(((value >> p) & 1) != 0), latch);
                break;
            default:
                result = apply_function(function, all_or_none(((set_reset >> p) & 1) != 0), latch);
                break;
        }
        (*planes_)[p][offset] = static_cast<std::uint8_t>(
            (result & bit_mask) | (latch & static_cast<std::uint8_t>(~bit_mask)));
    }
}

bool VgaPlanes::plain_copy() const {
    return (graphics_[GC_MODE] & WRITE_MODE_BITS) == 0 && graphics_[GC_DATA_ROTATE] == 0 &&
           (graphics_[GC_ENABLE_SET_RESET] & 0x0F) == 0 && graphics_[GC_BIT_MASK] == 0xFF;
}

void VgaPlanes::write_span(std::uint16_t offset, std::span<const std::uint8_t> bytes) {
    settle();
    dirty_ = ALL_PLANES;
    const std::size_t count = std::min(bytes.size(), PLANE_BYTES - offset);
    const std::uint8_t map_mask = sequencer_[SEQ_MAP_MASK];
    if (plain_copy() && chain_4()) {
        write_chained(offset, bytes.first(count), map_mask);
        return;
    }
    if (plain_copy()) {
        for (std::size_t p = 0; p < PLANE_COUNT; ++p) {
            if (((map_mask >> p) & 1) != 0) {
                std::copy_n(bytes.begin(), count, (*planes_)[p].begin() + offset);
            }
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        write(static_cast<std::uint16_t>(offset + i), bytes[i]);
    }
}

void VgaPlanes::write_chained(std::uint16_t offset, std::span<const std::uint8_t> bytes,
                              std::uint8_t map_mask) {
    std::size_t at = offset;
    std::size_t i = 0;
    if ((map_mask & 0x0F) == 0x0F) {
        // All four planes: whole groups of four bytes, one to each plane.
        for (; i < bytes.size() && (at & 3) != 0; ++i, ++at) {
            (*planes_)[at & 3][at] = bytes[i];
        }
        for (; i + 4 <= bytes.size(); i += 4, at += 4) {
            (*planes_)[0][at] = bytes[i];
            (*planes_)[1][at + 1] = bytes[i + 1];
            (*planes_)[2][at + 2] = bytes[i + 2];
            (*planes_)[3][at + 3] = bytes[i + 3];
        }
    }
    for (; i < bytes.size(); ++i, ++at) {
        if (((map_mask >> (at & 3)) & 1) != 0) {
            (*planes_)[at & 3][at] = bytes[i];
        }
    }
}

void VgaPlanes::fill(std::uint8_t value) {
    for (std::size_t p = 0; p < PLANE_COUNT; ++p) {
        fill_plane(p, value);
    }
}

void VgaPlanes::fill_plane(std::size_t index, std::uint8_t value) {
    fill_values_[index] = value;
    fills_due_ |= static_cast<std::uint8_t>(1U << index);
}

void VgaPlanes::make_fills() const {
    for (std::size_t p = 0; p < PLANE_COUNT; ++p) {
        const auto bit = static_cast<std::uint8_t>(1U << p);
        if ((fills_due_ & bit) == 0 || (fill_values_[p] == 0 && (dirty_ & bit) == 0)) {
            continue;
        }
        (*planes_)[p].fill(fill_values_[p]);
        dirty_ = fill_values_[p] == 0 ? static_cast<std::uint8_t>(dirty_ & ~bit)
                                      : static_cast<std::uint8_t>(dirty_ | bit);
    }
    fills_due_ = 0;
}

}  // namespace platform::sim
