#include "viewer/png_file.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "platform/sim/pc/screen_colours.hpp"

namespace viewer {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng's own handlers would print to standard error; errors come back
// through longjmp instead, and warnings are of no use to the user.
[[noreturn]] void on_png_error(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}
void on_png_warning(png_structp /*png*/, png_const_charp /*message*/) {}

// libpng reports errors through longjmp; this keeps the setjmp frame free
// of objects with destructors.
bool encode(std::FILE* file, const platform::sim::ScreenImage& screen,
            const std::vector<png_color>& palette, const std::vector<png_bytep>& rows,
            std::string& error) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        error = "write error";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(screen.width),
                 static_cast<png_uint_32>(screen.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    const PixelAspect aspect = screen_pixel_aspect(screen.width, screen.height);
    png_set_pHYs(png, info, aspect.across, aspect.down, PNG_RESOLUTION_UNKNOWN);
    png_set_rows(png, info, const_cast<png_bytepp>(rows.data()));
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

PixelAspect screen_pixel_aspect(int width, int height) {
    // A pixel is 4/width wide and 3/height high; pixels per unit are the
    // inverses, scaled to whole numbers and reduced.
    auto across = static_cast<std::uint32_t>(3 * width);
    auto down = static_cast<std::uint32_t>(4 * height);
    const std::uint32_t divisor = std::gcd(across, down);
    return {across / divisor, down / divisor};
}

std::string write_png(const platform::sim::ScreenImage& screen, const std::filesystem::path& path,
                      bool overwrite) {
    if (screen.width <= 0 || screen.height <= 0 || screen.colours.empty()) {
        return "the screen shows no picture";
    }
    std::vector<png_color> palette;
    palette.reserve(screen.colours.size());
    for (const platform::sim::Rgb8& colour : platform::sim::screen_palette(screen)) {
        palette.push_back({colour.red, colour.green, colour.blue});
    }
    std::vector<std::uint8_t> pixels = screen.pixels;
    std::vector<png_bytep> rows(static_cast<std::size_t>(screen.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = pixels.data() + y * static_cast<std::size_t>(screen.width);
    }
    const std::unique_ptr<std::FILE, FileCloser> file(
        std::fopen(path.c_str(), overwrite ? "wb" : "wbx"));
    if (!file) {
        return errno == EEXIST ? "exists (give --force to overwrite it)" : std::strerror(errno);
    }
    std::string error;
    if (!encode(file.get(), screen, palette, rows, error)) {
        return error;
    }
    if (std::fflush(file.get()) != 0) {
        return std::strerror(errno);
    }
    return {};
}

}  // namespace viewer
