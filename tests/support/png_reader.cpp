#include "tests/support/png_reader.hpp"

#include <png.h>

#include <cstdio>
#include <memory>

namespace fixture {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool decode(std::FILE* file, PngPicture& picture) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    picture.bit_depth = png_get_bit_depth(png, info);
    picture.colour_type = png_get_color_type(png, info);
    png_colorp palette = nullptr;
    int colours = 0;
    if (png_get_PLTE(png, info, &palette, &colours) != 0) {
        for (int i = 0; i < colours; ++i) {
            picture.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
        }
    }
    png_uint_32 x = 0;
    png_uint_32 y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &x, &y, &unit) != 0) {
        picture.pixels_per_unit_x = x;
        picture.pixels_per_unit_y = y;
    }
    png_bytepp rows = png_get_rows(png, info);
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    for (int row = 0; row < picture.height; ++row) {
        picture.pixels.insert(picture.pixels.end(), rows[row], rows[row] + row_bytes);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

PngPicture read_png(const std::filesystem::path& path) {
    PngPicture picture;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        picture.error = "cannot open " + path.string();
    } else if (!decode(file.get(), picture)) {
        picture.error = "not a PNG file: " + path.string();
    }
    return picture;
}

}  // namespace fixture
