// The labels of the contact sheet, drawn with FreeType in DejaVu Sans (Debian's
// fonts-dejavu-core, as the window's status line). FreeType is opened only
// when a sheet is made, so that every other run of reelview starts without it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace viewer {

// How much of each pixel of a line of text the glyphs cover, 0 to 255.
struct TextCoverage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

class SheetFont {
  public:
    // The font at `pixel_size`; null, with `error` saying why, when FreeType
    // or the font cannot be opened.
    static std::unique_ptr<SheetFont> open(int pixel_size, std::string& error);
    ~SheetFont();
    SheetFont(const SheetFont&) = delete;
    SheetFont& operator=(const SheetFont&) = delete;

    // `text` (UTF-8) on one line `height` pixels high, cut at `width`
    // pixels; the glyphs stand on a baseline a fifth of the height from the
    // bottom.
    [[nodiscard]] TextCoverage draw(const std::string& text, int width, int height) const;

  private:
    struct Library;
    explicit SheetFont(std::unique_ptr<Library> library);
    std::unique_ptr<Library> library_;
};

}  // namespace viewer
