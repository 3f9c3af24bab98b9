#include "viewer/sheet_png.hpp"

#include <png.h>

#include <cstring>
#include <unordered_map>

namespace viewer {

namespace {

constexpr std::size_t MOST_PALETTE_COLOURS = 256;

std::uint32_t colour_at(const RgbImage& sheet, std::size_t pixel) {
    return (std::uint32_t{sheet.pixels[3 * pixel]} << 16U) |
           (std::uint32_t{sheet.pixels[3 * pixel + 1]} << 8U) | sheet.pixels[3 * pixel + 2];
}

}  // namespace

std::vector<std::uint8_t> sheet_png(const RgbImage& sheet) {
    const std::size_t pixels = static_cast<std::size_t>(sheet.width) * sheet.height;
    // Each colour's palette entry, in the order they come, while they fit;
    // the indices only once they do.
    std::unordered_map<std::uint32_t, std::uint8_t> entries;
    std::vector<std::uint8_t> palette;
    for (std::size_t i = 0; i < pixels && entries.size() <= MOST_PALETTE_COLOURS; ++i) {
        const auto [found, added] =
            entries.try_emplace(colour_at(sheet, i), static_cast<std::uint8_t>(entries.size()));
        if (added && entries.size() <= MOST_PALETTE_COLOURS) {
            palette.insert(palette.end(), sheet.pixels.begin() + static_cast<std::ptrdiff_t>(3 * i),
                           sheet.pixels.begin() + static_cast<std::ptrdiff_t>(3 * i + 3));
        }
    }
    std::vector<std::uint8_t> indices;
    if (entries.size() <= MOST_PALETTE_COLOURS) {
        indices.resize(pixels);
        for (std::size_t i = 0; i < pixels; ++i) {
            indices[i] = entries.at(colour_at(sheet, i));
        }
    }
    const bool indexed = entries.size() <= MOST_PALETTE_COLOURS;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(sheet.width);
    image.height = static_cast<png_uint_32>(sheet.height);
    image.format = indexed ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGB;
    image.colormap_entries = static_cast<png_uint_32>(palette.size() / 3);
    const void* buffer = indexed ? static_cast<const void*>(indices.data())
                                 : static_cast<const void*>(sheet.pixels.data());
    const void* colour_map = indexed ? palette.data() : nullptr;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, buffer, 0, colour_map) == 0) {
        png_image_free(&image);
        return {};
    }
    std::vector<std::uint8_t> bytes(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, buffer, 0, colour_map) == 0) {
        png_image_free(&image);
        return {};
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace viewer
