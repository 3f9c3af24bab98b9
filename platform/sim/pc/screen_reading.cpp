#include "platform/sim/pc/screen_reading.hpp"

#include <bit>
#include <cstring>
#include <utility>

#include "platform/sim/pc/planar_pixels.hpp"

namespace platform::sim {

namespace {

// Thirty-two pixels of up to 16 colours into sixteen bytes, the left one
// of each two in the high half: in each 16-bit lane two pixels become one
// byte (the low one), and the low bytes of the lanes close up. Written with
// the vector extension GCC and Clang share, which either turns into the
// machine's vector instructions where it has them.
void pack_thirty_two(const std::uint8_t* pixels, std::uint8_t* packed) {
    static_assert(std::endian::native == std::endian::little);
    using Pairs = std::uint16_t __attribute__((vector_size(16)));
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    std::array<Bytes, 2> halves{};
    for (std::size_t half = 0; half < halves.size(); ++half) {
        Pairs pairs{};
        std::memcpy(&pairs, pixels + half * sizeof pairs, sizeof pairs);
        pairs = ((pairs << 4) & 0xF0) | ((pairs >> 8) & 0x0F);
        std::memcpy(&halves[half], &pairs, sizeof pairs);
    }
    const Bytes sixteen = __builtin_shufflevector(halves[0], halves[1], 0, 2, 4, 6, 8, 10, 12, 14,
                                                  16, 18, 20, 22, 24, 26, 28, 30);
    std::memcpy(packed, &sixteen, sizeof sixteen);
}

}  // namespace

ScreenReading::ScreenReading(const std::array<std::span<const std::uint8_t>, 4>& planes, int width,
                             int height, std::uint8_t enabled, std::vector<Rgb6> colours)
    : enabled_(enabled) {
    shown_.width = width;
    shown_.height = height;
    shown_.colours = std::move(colours);
    planes_.reserve(planes.size() * planes[0].size());
    for (const std::span<const std::uint8_t> plane : planes) {
        planes_.insert(planes_.end(), plane.begin(), plane.end());
    }
}

bool ScreenReading::whole() const {
    return planar() || shown_.pixels.size() >= static_cast<std::size_t>(shown_.width) *
                                                   static_cast<std::size_t>(shown_.height);
}

void ScreenReading::packed_line(int y, std::uint8_t* packed) const {
    const auto width = static_cast<std::size_t>(shown_.width);
    if (planar()) {
        const std::size_t bytes = planes_.size() / 4;
        const std::uint8_t* first = planes_.data() + static_cast<std::size_t>(y) * (width / 8);
        planar_packed_pixels({first, first + bytes, first + 2 * bytes, first + 3 * bytes},
                             width / 8, enabled_, packed);
        return;
    }
    const std::uint8_t* from = shown_.pixels.data() + static_cast<std::size_t>(y) * width;
    std::size_t x = 0;
    for (; x + 32 <= width; x += 32) {
        pack_thirty_two(from + x, packed + x / 2);
    }
    for (; x + 1 < width; x += 2) {
        packed[x / 2] = static_cast<std::uint8_t>((from[x] & 0x0F) << 4 | (from[x + 1] & 0x0F));
    }
    if (width % 2 != 0) {
        packed[width / 2] = static_cast<std::uint8_t>((from[width - 1] & 0x0F) << 4);
    }
}

const ScreenImage& ScreenReading::image_in(ScreenImage& spare) const& {
    if (planes_.empty()) {
        return shown_;
    }
    spare.width = shown_.width;
    spare.height = shown_.height;
    spare.colours = shown_.colours;
    // Every pixel is written: what the buffer held before stays unseen.
    spare.pixels.resize(static_cast<std::size_t>(shown_.width) * shown_.height);
    const std::size_t bytes = planes_.size() / 4;
    planar_pixels({planes_.data(), planes_.data() + bytes, planes_.data() + 2 * bytes,
                   planes_.data() + 3 * bytes},
                  bytes, enabled_, spare.pixels.data());
    return spare;
}

ScreenImage ScreenReading::image() && {
    if (planes_.empty()) {
        return std::move(shown_);
    }
    ScreenImage image;
    (void)image_in(image);
    return image;
}

}  // namespace platform::sim
