#include "platform/sim/pc/screen_reading.hpp"

#include <utility>

#include "platform/sim/pc/planar_pixels.hpp"

namespace platform::sim {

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

void ScreenReading::packed_line(int y, std::uint8_t* packed) const {
    const std::size_t bytes = planes_.size() / 4;
    const std::size_t line = static_cast<std::size_t>(shown_.width) / 8;
    const std::uint8_t* first = planes_.data() + static_cast<std::size_t>(y) * line;
    planar_packed_pixels({first, first + bytes, first + 2 * bytes, first + 3 * bytes}, line,
                         enabled_, packed);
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
