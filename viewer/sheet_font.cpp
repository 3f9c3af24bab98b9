/*
 * Draws a line of text into a coverage map with FreeType, loaded with dlopen instead of linked.
 * SheetFont::open gathers the shared library, its functions and the font face in one Library and
 * hands that to a SheetFont only when each step has worked; an early return leaves the undoing to
 * Library's destructor. SheetFont::draw turns the text into code points and renders them one by
 * one from left to right. FreeType puts each glyph into the face's one slot, so draw changes
 * shared state although it is const: calls on the same SheetFont must not overlap.
 */
#include "viewer/sheet_font.hpp"

#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace viewer {

namespace {

constexpr const char* FREETYPE = "libfreetype.so.6";
constexpr const char* LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The code points of UTF-8 `text`; a byte that starts no character stands
// for itself.
std::vector<char32_t> code_points(const std::string& text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        // The lead byte tells the length and, masked, gives the top bits. For C3 A9 the length is
        // 2, the mask 0x7F >> 2 = 0x1F leaves 3, and 3 << 6 | 0x29 makes U+00E9.
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 1;
        char32_t point = length == 1 ? lead : lead & (0x7FU >> length);
        // Settled before the loop below reads on, so a character cut off by the end of the text is
        // never read past it.
        bool whole = i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0U) == 0x80U;
            point = (point << 6U) | (next & 0x3FU);
        }
        points.push_back(whole ? point : lead);
        // After a broken sequence only its lead byte is used up: C3 followed by "A" gives U+00C3
        // and then "A", so the "A" is not lost.
        i += whole ? length : 1;
    }
    return points;
}

}  // namespace

struct SheetFont::Library {
    void* handle = nullptr;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    decltype(&FT_Load_Char) load_char = nullptr;
    decltype(&FT_Done_Face) done_face = nullptr;
    decltype(&FT_Done_FreeType) done_freetype = nullptr;

    Library() = default;
    ~Library() {
        // The order matters: the face belongs to the library, and both done functions are code
        // inside the shared object that dlclose may unload.
        if (face != nullptr) {
            done_face(face);
        }
        if (library != nullptr) {
            done_freetype(library);
        }
        if (handle != nullptr) {
            ::dlclose(handle);
        }
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    template <typename Function>
    bool find(Function& function, const char* name) {
        // The pointer's type comes from FreeType's own declaration through decltype; only the name
        // in the string has to be matched to it by hand.
        function = reinterpret_cast<Function>(::dlsym(handle, name));  // NOLINT(*reinterpret-cast)
        return function != nullptr;
    }
};

std::unique_ptr<SheetFont> SheetFont::open(int pixel_size, std::string& error) {
    auto library = std::make_unique<Library>();
    library->handle = ::dlopen(FREETYPE, RTLD_NOW | RTLD_LOCAL);
    if (library->handle == nullptr) {
        error = std::string("cannot draw the labels: ") + ::dlerror();
        return nullptr;
    }
    decltype(&FT_Init_FreeType) init = nullptr;
    decltype(&FT_New_Face) new_face = nullptr;
    decltype(&FT_Set_Pixel_Sizes) set_sizes = nullptr;
    // All functions are looked up before the first FreeType call, so whenever a library or face
    // exists, the destructor has the function that frees it.
    if (!library->find(init, "FT_Init_FreeType") || !library->find(new_face, "FT_New_Face") ||
        !library->find(set_sizes, "FT_Set_Pixel_Sizes") ||
        !library->find(library->load_char, "FT_Load_Char") ||
        !library->find(library->done_face, "FT_Done_Face") ||
        !library->find(library->done_freetype, "FT_Done_FreeType")) {
        error = std::string("cannot draw the labels: ") + FREETYPE + " lacks a function";
        return nullptr;
    }
    if (init(&library->library) != 0) {
        error = "cannot draw the labels: FreeType does not start";
        return nullptr;
    }
    // A width of 0 tells FreeType to use the same size as the height.
    if (new_face(library->library, LABEL_FONT, 0, &library->face) != 0 ||
        set_sizes(library->face, 0, static_cast<FT_UInt>(pixel_size)) != 0) {
        error = std::string(LABEL_FONT) + ": cannot be read as a font (fonts-dejavu-core)";
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<SheetFont>(new SheetFont(std::move(library)));
}

SheetFont::SheetFont(std::unique_ptr<Library> library) : library_(std::move(library)) {}

// Defined here because the unique_ptr needs the complete Library to delete it.
SheetFont::~SheetFont() = default;

TextCoverage SheetFont::draw(const std::string& text, int width, int height) const {
    TextCoverage line{width, height,
                      std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    // With a height of 20 the baseline is at 16, which leaves 4 rows for descenders.
    const int baseline = height - height / 5;
    int pen = 0;
    for (const char32_t point : code_points(text)) {
        if (library_->load_char(library_->face, point, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot glyph = library_->face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        // Advances are in 64ths of a pixel: 640 is 10 pixels. At pen 95 such a glyph ends the text
        // in a width of 100, while at pen 90 it still fits.
        if (pen + static_cast<int>(glyph->advance.x >> 6) > width) {
            break;  // the rest of the label does not fit
        }
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = baseline - glyph->bitmap_top + static_cast<int>(row);
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int x = pen + glyph->bitmap_left + static_cast<int>(column);
                if (x < 0 || x >= width || y < 0 || y >= height) {
                    continue;
                }
                std::uint8_t& pixel = line.pixels[static_cast<std::size_t>(y) * width + x];
                // Neighbouring glyphs may overlap; the larger coverage stays, so a glyph's empty
                // edge does not wipe out the one before.
                pixel = std::max(pixel, bitmap.buffer[row * bitmap.pitch + column]);
            }
        }
        pen += static_cast<int>(glyph->advance.x >> 6);
    }
    return line;
}

}  // namespace viewer
