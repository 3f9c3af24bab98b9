#include "platform/sim/pc/vga_planes.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::sim {

namespace {

constexpr std::uint8_t WRITE_MODE_BITS = 0x03;
constexpr std::uint8_t READ_MODE_COMPARE = 0x08;
constexpr std::uint8_t MEMORY_MAP_BITS = 0x0C;
constexpr std::uint8_t MAP_A000_128K = 0x00;
constexpr std::uint8_t MAP_A000_64K = 0x04;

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

VgaPlanes::VgaPlanes() : planes_(make_zeroed<std::array<Plane, PLANE_COUNT>>()) {}

void VgaPlanes::reach(std::size_t end) const {
    for (std::size_t p = 0; p < PLANE_COUNT; ++p) {
        if (reached_[p] < end) {
            std::fill((*planes_)[p].begin() + static_cast<std::ptrdiff_t>(reached_[p]),
                      (*planes_)[p].begin() + static_cast<std::ptrdiff_t>(end), filled_[p]);
            reached_[p] = end;
        }
    }
}

const VgaPlanes::Plane& VgaPlanes::plane(std::size_t index) const {
    reach(PLANE_BYTES);
    return (*planes_)[index];
}

std::span<const std::uint8_t> VgaPlanes::plane_start(std::size_t index, std::size_t count) const {
    reach(count);
    return std::span((*planes_)[index]).first(count);
}

void VgaPlanes::load_latches(std::uint16_t offset) {
    for (std::size_t p = 0; p < PLANE_COUNT; ++p) {
        latches_[p] = (*planes_)[p][offset];
    }
}

std::uint8_t VgaPlanes::read(std::uint16_t offset) {
    reach(std::size_t{offset} + 1);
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
    reach(std::size_t{offset} + 1);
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
    const std::size_t count = std::min(bytes.size(), PLANE_BYTES - offset);
    const std::uint8_t map_mask = sequencer_[SEQ_MAP_MASK];
    if (!plain_copy()) {
        reach(offset + count);
        for (std::size_t i = 0; i < count; ++i) {
            write(static_cast<std::uint16_t>(offset + i), bytes[i]);
        }
        return;
    }
    if (chain_4()) {
        write_chained(offset, bytes.first(count), map_mask);
        return;
    }
    for (std::size_t p = 0; p < PLANE_COUNT; ++p) {
        if (((map_mask >> p) & 1) != 0) {
            copy_into_plane(p, offset, bytes.first(count));
        }
    }
}

void VgaPlanes::copy_into_plane(std::size_t index, std::size_t offset,
                                std::span<const std::uint8_t> bytes) {
    // Only what lies below the bytes and was not reached yet takes the
    // plane's fill first. The planes left out keep their fill where they
    // have not been reached.
    Plane& plane = (*planes_)[index];
    const auto from = static_cast<std::ptrdiff_t>(offset);
    if (reached_[index] < offset) {
        std::fill(plane.begin() + static_cast<std::ptrdiff_t>(reached_[index]),
                  plane.begin() + from, filled_[index]);
    }
    std::copy(bytes.begin(), bytes.end(), plane.begin() + from);
    reached_[index] = std::max(reached_[index], offset + bytes.size());
}

void VgaPlanes::write_spans_after_map_masks(std::span<const PortedBytes> pieces) {
    if (pieces.empty()) {
        return;
    }
    if (!plain_copy() || chain_4()) {
        for (const PortedBytes& piece : pieces) {
            write_sequencer(SEQ_MAP_MASK, piece.value);
            write_span(piece.offset, piece.bytes);
        }
        return;
    }
    // A plain copy leaves each plane to the pieces whose map mask has it,
    // in their order; the planes lie apart, so one plane may take all its
    // pieces before the next. Pieces that go on in the plane where the one
    // before ends, and in their bytes where its bytes end, are one copy:
    // the lines of a plane sent one after another.
    for (std::size_t p = 0; p < PLANE_COUNT; ++p) {
        std::size_t offset = 0;
        std::span<const std::uint8_t> gathered;
        bool gathering = false;
        for (const PortedBytes& piece : pieces) {
            if (((piece.value >> p) & 1) == 0) {
                continue;
            }
            const std::span<const std::uint8_t> bytes =
                piece.bytes.first(std::min(piece.bytes.size(), PLANE_BYTES - piece.offset));
            if (gathering && piece.offset == offset + gathered.size() &&
                bytes.data() == gathered.data() + gathered.size()) {
                gathered = std::span(gathered.data(), gathered.size() + bytes.size());
                continue;
            }
            if (gathering) {
                copy_into_plane(p, offset, gathered);
            }
            offset = piece.offset;
            gathered = bytes;
            gathering = true;
        }
        if (gathering) {
            copy_into_plane(p, offset, gathered);
        }
    }
    sequencer_[SEQ_MAP_MASK] = pieces.back().value;
}

namespace {

using Eight = std::uint64_t;

// For each plane, the bytes of eight from an offset that is a multiple of
// four that 256-colour addressing puts in it: those of `at` with at & 3 the
// plane's number.
const std::array<Eight, PLANE_COUNT>& chained_own_bytes() {
    static const std::array<Eight, PLANE_COUNT> masks = [] {
        std::array<Eight, PLANE_COUNT> own{};
        for (std::size_t p = 0; p < PLANE_COUNT; ++p) {
            std::array<std::uint8_t, sizeof(Eight)> bytes{};
            for (std::size_t k = 0; k < bytes.size(); ++k) {
                bytes[k] = k % PLANE_COUNT == p ? 0xFF : 0x00;
            }
            std::memcpy(&own[p], bytes.data(), bytes.size());
        }
        return own;
    }();
    return masks;
}

Eight eight_at(const std::uint8_t* bytes) {
    Eight eight = 0;
    std::memcpy(&eight, bytes, sizeof eight);
    return eight;
}

// Eight bytes at a time, `eights` times: where `own` is set the byte of
// `from`, elsewhere the byte `to` holds. Two loops that the compiler turns
// into vector code.
void take_own_bytes(std::uint8_t* to, const std::uint8_t* from, std::size_t eights, Eight own) {
    for (std::size_t k = 0; k < eights; ++k) {
        const Eight eight =
            (eight_at(to + k * sizeof(Eight)) & ~own) | (eight_at(from + k * sizeof(Eight)) & own);
        std::memcpy(to + k * sizeof(Eight), &eight, sizeof eight);
    }
}

// The same with the byte `fill` in place of what `to` holds.
void take_own_bytes_over_fill(std::uint8_t* to, const std::uint8_t* from, std::size_t eights,
                              Eight own, std::uint8_t fill) {
    const Eight kept = (fill * 0x0101010101010101ULL) & ~own;
    for (std::size_t k = 0; k < eights; ++k) {
        const Eight eight = kept | (eight_at(from + k * sizeof(Eight)) & own);
        std::memcpy(to + k * sizeof(Eight), &eight, sizeof eight);
    }
}

}  // namespace

void VgaPlanes::write_chained(std::uint16_t offset, std::span<const std::uint8_t> bytes,
                              std::uint8_t map_mask) {
    std::size_t at = offset;
    std::size_t i = 0;
    if ((map_mask & 0x0F) == 0x0F) {
        // All four planes: eight bytes at a time, two to each plane, one
        // plane after another (the planes lie 64 KB apart, so that going
        // from plane to plane at each offset would have every load wait
        // for the store before it). The other six bytes of each eight are
        // the plane's own, or its fill where it is not yet reached, which
        // this fills in the same pass.
        for (; i < bytes.size() && (at & 3) != 0; ++i, ++at) {
            reach(at + 1);
            (*planes_)[at & 3][at] = bytes[i];
        }
        reach(at);
        const std::size_t eights = (bytes.size() - i) / sizeof(Eight);
        const std::size_t end = at + eights * sizeof(Eight);
        const std::array<Eight, PLANE_COUNT>& own = chained_own_bytes();
        for (std::size_t p = 0; p < PLANE_COUNT; ++p) {
            // The plane's own bytes up to the eight its reach ends in.
            const std::size_t real = std::min(reached_[p], end);
            const std::size_t kept_end =
                at + (real - at + sizeof(Eight) - 1) / sizeof(Eight) * sizeof(Eight);
            std::fill((*planes_)[p].begin() + static_cast<std::ptrdiff_t>(real),
                      (*planes_)[p].begin() + static_cast<std::ptrdiff_t>(kept_end), filled_[p]);
            std::uint8_t* const to = &(*planes_)[p][at];
            const std::uint8_t* const from = &bytes[i];
            const std::size_t kept = (kept_end - at) / sizeof(Eight);
            take_own_bytes(to, from, kept, own[p]);
            take_own_bytes_over_fill(to + kept * sizeof(Eight), from + kept * sizeof(Eight),
                                     eights - kept, own[p], filled_[p]);
            reached_[p] = std::max(reached_[p], end);
        }
        i += eights * sizeof(Eight);
        at = end;
    }
    reach(at + (bytes.size() - i));
    for (; i < bytes.size(); ++i, ++at) {
        if (((map_mask >> (at & 3)) & 1) != 0) {
            (*planes_)[at & 3][at] = bytes[i];
        }
    }
}

void VgaPlanes::read_chained(std::span<std::uint8_t> out) const {
    const std::size_t count = std::min(out.size(), PLANE_BYTES);
    reach(count);
    const std::array<Eight, PLANE_COUNT>& own = chained_own_bytes();
    const std::array<Plane, PLANE_COUNT>& planes = *planes_;
    const std::size_t eights = count / sizeof(Eight);
    // One loop over the four planes side by side, which the compiler turns
    // into vector code.
    for (std::size_t k = 0; k < eights; ++k) {
        const std::size_t at = k * sizeof(Eight);
        const Eight eight =
            (eight_at(&planes[0][at]) & own[0]) | (eight_at(&planes[1][at]) & own[1]) |
            (eight_at(&planes[2][at]) & own[2]) | (eight_at(&planes[3][at]) & own[3]);
        std::memcpy(&out[at], &eight, sizeof eight);
    }
    std::size_t at = eights * sizeof(Eight);
    for (; at < count; ++at) {
        out[at] = (*planes_)[at & 3][at];
    }
}

void VgaPlanes::fill(std::uint8_t value) {
    for (std::size_t p = 0; p < PLANE_COUNT; ++p) {
        fill_plane(p, value);
    }
}

void VgaPlanes::fill_plane(std::size_t index, std::uint8_t value) {
    filled_[index] = value;
    reached_[index] = 0;
}

}  // namespace platform::sim
