// What the screen shows at one moment, taken from the adapter then and
// turned into pixels when they are wanted, by whichever thread wants them:
// in 16-colour addressing the bytes of the four planes are kept as they
// stood, which is a quarter of the pixels they make.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/sim/pc/screen_image.hpp"

namespace platform::sim {

class ScreenReading {
  public:
    ScreenReading() = default;  // nothing shown
    // A screen whose pixels are read already.
    explicit ScreenReading(ScreenImage image) : shown_(std::move(image)) {}
    // A screen of `width` x `height` pixels in 16-colour addressing: the
    // first bytes of each plane, width / 8 a line, are copied now; `width`
    // is a multiple of 128 and `enabled` the plane enable register.
    ScreenReading(const std::array<std::span<const std::uint8_t>, 4>& planes, int width, int height,
                  std::uint8_t enabled, std::vector<Rgb6> colours);

    [[nodiscard]] int width() const { return shown_.width; }
    [[nodiscard]] int height() const { return shown_.height; }
    [[nodiscard]] std::size_t colour_count() const { return shown_.colours.size(); }
    // The screen's size and colours, and its pixels unless planar().
    [[nodiscard]] const ScreenImage& outline() const { return shown_; }
    // Whether the pixels are still the planes' bytes.
    [[nodiscard]] bool planar() const { return !planes_.empty(); }
    // Whether there is a pixel for every place of the screen.
    [[nodiscard]] bool whole() const;
    // Line `y` of a whole() screen of up to 16 colours two pixels a byte,
    // the left one in the high half: (width + 1) / 2 bytes into `packed`.
    void packed_line(int y, std::uint8_t* packed) const;

    // The screen's pixels: those read already, or those of the planes read
    // into `spare`, whose buffers serve again each time.
    [[nodiscard]] const ScreenImage& image_in(ScreenImage& spare) const&;
    const ScreenImage& image_in(ScreenImage& spare) && = delete;
    // The screen's pixels as an image of their own.
    [[nodiscard]] ScreenImage image() &&;

  private:
    ScreenImage shown_;                 // the pixels too, unless `planes_` holds them
    std::vector<std::uint8_t> planes_;  // the four planes' bytes one after another
    std::uint8_t enabled_ = 0;
};

}  // namespace platform::sim
