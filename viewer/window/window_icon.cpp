/*
 * Decodes the PNG built into the program to RGBA bytes through libpng's simplified API, giving an
 * empty icon when either read fails.
 */
#include "viewer/window/window_icon.hpp"

#include <png.h>

#include <cstddef>

// The bytes of viewer/window/reelview-64.png, which the build writes out.
extern const unsigned char REEL_WINDOW_ICON_PNG[];
extern const std::size_t REEL_WINDOW_ICON_PNG_SIZE;

namespace viewer {

IconPixels window_icon() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, REEL_WINDOW_ICON_PNG, REEL_WINDOW_ICON_PNG_SIZE) ==
        0) {
        return {};
    }
    // The format must be set before PNG_IMAGE_SIZE, which counts from it: 64 x 64 pixels at four
    // bytes make 16384.
    image.format = PNG_FORMAT_RGBA;
    IconPixels icon{static_cast<int>(image.width), static_cast<int>(image.height),
                    std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return {};
    }
    return icon;
}

}  // namespace viewer
