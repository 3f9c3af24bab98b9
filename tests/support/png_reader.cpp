/*
 * Reads a PNG file through libpng into a plain PngPicture that tests can compare field by field.
 * read_png opens the file and hands it to decode, which copies out the size, palette, pixels,
 * resolution and text chunks before it frees the libpng structures. Failure is told through
 * `error`, not by an exception for an unreadable file, so a test has to look there first.
 */
#include "tests/support/png_reader.hpp"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace fixture {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool decode(std::FILE* file, PngPicture& picture) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a decoding error by jumping back here, where setjmp then returns a nonzero
    // value.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    picture.bit_depth = png_get_bit_depth(png, info);  // as stored, before unpacking
    picture.colour_type = png_get_color_type(png, info);
    // Widens 1, 2 and 4 bit pixels to one byte each without scaling, so palette indexes keep their
    // values.
    png_set_packing(png);
    png_read_update_info(png, info);
    // Must come after png_read_update_info, which takes the unpacking into account: 640 pixels at
    // 4 bits are 320 bytes in the file but 640 here.
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    picture.pixels.resize(row_bytes * static_cast<std::size_t>(picture.height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        rows[row] = picture.pixels.data() + row * row_bytes;
    }
    png_read_image(png, rows.data());
    // Also reads the chunks behind the image data, so texts stored there are found below.
    png_read_end(png, info);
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
    png_textp texts = nullptr;
    const int text_count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < text_count; ++i) {
        // libpng keeps the length of an iTXt text in itxt_length and that of other texts in
        // text_length.
        const bool international = texts[i].compression == PNG_ITXT_COMPRESSION_NONE ||
                                   texts[i].compression == PNG_ITXT_COMPRESSION_zTXt;
        const std::size_t length = international ? texts[i].itxt_length : texts[i].text_length;
        picture.texts.push_back({texts[i].key, std::string(texts[i].text, length), international});
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

// The first entry wins if a keyword occurs twice. An entry with empty text looks the same as a
// missing one.
std::string PngPicture::text(const std::string& keyword) const {
    for (const Text& entry : texts) {
        if (entry.keyword == keyword) {
            return entry.text;
        }
    }
    return {};
}

// After a failed decode, fields filled before the error, such as the size, may still be set.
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
