#include "platform/sim/pc/planar_pixels.hpp"

#include <cstring>

namespace platform::sim {

namespace {

// Sixteen bytes as one value: the vector extension that GCC and Clang share,
// whose operators work byte by byte and which either compiler turns into
// the machine's vector instructions where it has them.
using Sixteen = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t SIXTEEN = sizeof(Sixteen);

Sixteen sixteen_at(const std::uint8_t* bytes) {
    Sixteen sixteen{};
    std::memcpy(&sixteen, bytes, SIXTEEN);
    return sixteen;
}

// The bits of `x` under `mask` moved down by `shift` change places with
// those of `y` under `mask`.
void exchange(Sixteen& x, Sixteen& y, unsigned shift, std::uint8_t mask) {
    const Sixteen swapped = ((x >> shift) ^ y) & mask;
    y ^= swapped;
    x ^= swapped << shift;
}

// The bytes (pairs, fours) of the first halves of `a` and `b` in turn, and
// of their second halves.
Sixteen first_bytes(Sixteen a, Sixteen b) {
    return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
Sixteen second_bytes(Sixteen a, Sixteen b) {
    return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15,
                                   31);
}
Sixteen first_pairs(Sixteen a, Sixteen b) {
    return __builtin_shufflevector(a, b, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23);
}
Sixteen second_pairs(Sixteen a, Sixteen b) {
    return __builtin_shufflevector(a, b, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15, 30,
                                   31);
}
Sixteen first_fours(Sixteen a, Sixteen b) {
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
}
Sixteen second_fours(Sixteen a, Sixteen b) {
    return __builtin_shufflevector(a, b, 8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30,
                                   31);
}

std::uint8_t all_or_none(bool bit) {
    return bit ? 0xFF : 0x00;
}

// Sixteen byte offsets of the four planes, each plane's bytes masked by
// whether it is enabled, into `a` to `d` by bit exchanges between them:
// byte k of `a` then holds, of offset k, the pixel of bit 0 in its low
// nibble and of bit 4 in its high one; of `b` bits 1 and 5, of `c` 2 and 6,
// of `d` 3 and 7. Bit 7 is the leftmost pixel.
struct Nibbles {
    Sixteen a;
    Sixteen b;
    Sixteen c;
    Sixteen d;
};

Nibbles nibbles_at(const std::array<const std::uint8_t*, 4>& planes, std::size_t at,
                   std::uint8_t enabled) {
    Nibbles n{sixteen_at(planes[0] + at) & all_or_none((enabled & 0x01) != 0),
              sixteen_at(planes[1] + at) & all_or_none((enabled & 0x02) != 0),
              sixteen_at(planes[2] + at) & all_or_none((enabled & 0x04) != 0),
              sixteen_at(planes[3] + at) & all_or_none((enabled & 0x08) != 0)};
    exchange(n.a, n.b, 1, 0x55);
    exchange(n.c, n.d, 1, 0x55);
    exchange(n.a, n.c, 2, 0x33);
    exchange(n.b, n.d, 2, 0x33);
    return n;
}

// Four vectors whose bytes k are four bytes of offset k, spread out in
// offset order: 64 bytes into `to`.
void interleave_fours(const std::array<Sixteen, 4>& bytes, std::uint8_t* to) {
    const Sixteen first_two[2] = {first_bytes(bytes[0], bytes[1]),
                                  second_bytes(bytes[0], bytes[1])};
    const Sixteen last_two[2] = {first_bytes(bytes[2], bytes[3]), second_bytes(bytes[2], bytes[3])};
    for (std::size_t half = 0; half < 2; ++half) {
        const Sixteen fours[2] = {first_pairs(first_two[half], last_two[half]),
                                  second_pairs(first_two[half], last_two[half])};
        std::memcpy(to, &fours[0], SIXTEEN);
        std::memcpy(to + SIXTEEN, &fours[1], SIXTEEN);
        to += 2 * SIXTEEN;
    }
}

}  // namespace

void planar_pixels(const std::array<const std::uint8_t*, 4>& planes, std::size_t bytes,
                   std::uint8_t enabled, std::uint8_t* pixels) {
    // Sixteen offsets at a time; the nibbles are spread out in pixel order.
    for (std::size_t at = 0; at < bytes; at += SIXTEEN) {
        const Nibbles n = nibbles_at(planes, at, enabled);
        const Sixteen high_d = n.d >> 4;
        const Sixteen high_c = n.c >> 4;
        const Sixteen high_b = n.b >> 4;
        const Sixteen high_a = n.a >> 4;
        const Sixteen low_d = n.d & 0x0F;
        const Sixteen low_c = n.c & 0x0F;
        const Sixteen low_b = n.b & 0x0F;
        const Sixteen low_a = n.a & 0x0F;
        // Pixels 0 and 1 of each offset side by side, then 2 and 3, ...
        const Sixteen pixels_01[2] = {first_bytes(high_d, high_c), second_bytes(high_d, high_c)};
        const Sixteen pixels_23[2] = {first_bytes(high_b, high_a), second_bytes(high_b, high_a)};
        const Sixteen pixels_45[2] = {first_bytes(low_d, low_c), second_bytes(low_d, low_c)};
        const Sixteen pixels_67[2] = {first_bytes(low_b, low_a), second_bytes(low_b, low_a)};
        std::uint8_t* to = pixels + at * 8;
        for (std::size_t half = 0; half < 2; ++half) {
            // Pixels 0 to 3, and 4 to 7, of four offsets each.
            const Sixteen first_four[2] = {first_pairs(pixels_01[half], pixels_23[half]),
                                           second_pairs(pixels_01[half], pixels_23[half])};
            const Sixteen last_four[2] = {first_pairs(pixels_45[half], pixels_67[half]),
                                          second_pairs(pixels_45[half], pixels_67[half])};
            for (std::size_t quarter = 0; quarter < 2; ++quarter) {
                const Sixteen two_offsets[2] = {
                    first_fours(first_four[quarter], last_four[quarter]),
                    second_fours(first_four[quarter], last_four[quarter])};
                std::memcpy(to, &two_offsets[0], SIXTEEN);
                std::memcpy(to + SIXTEEN, &two_offsets[1], SIXTEEN);
                to += 2 * SIXTEEN;
            }
        }
    }
}

void planar_packed_pixels(const std::array<const std::uint8_t*, 4>& planes, std::size_t bytes,
                          std::uint8_t enabled, std::uint8_t* packed) {
    // Of each offset, pixels 0 and 1 are the high nibbles of `d` and `c`,
    // 2 and 3 those of `b` and `a`, 4 to 7 their low nibbles in turn.
    for (std::size_t at = 0; at < bytes; at += SIXTEEN) {
        const Nibbles n = nibbles_at(planes, at, enabled);
        interleave_fours({(n.d & 0xF0) | (n.c >> 4), (n.b & 0xF0) | (n.a >> 4),
                          (n.d << 4) | (n.c & 0x0F), (n.b << 4) | (n.a & 0x0F)},
                         packed + at * 4);
    }
}

}  // namespace platform::sim
