// A contact sheet written as a PNG file a band of rows at a time, so that
// the whole sheet is never held: indexed where its colours are 256 or
// fewer, otherwise RGB.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "viewer/png_file.hpp"

namespace viewer {

// A colour as 0xRRGGBB.
using PackedRgb = std::uint32_t;
inline PackedRgb packed_rgb(const std::uint8_t* pixel) {
    return (PackedRgb{pixel[0]} << 16U) | (PackedRgb{pixel[1]} << 8U) | pixel[2];
}

constexpr std::size_t MOST_PALETTE_COLOURS = 256;

// The colours of a sheet in the order their first pixels come, row by row:
// the order of its palette.
class FirstSeenColours {
  public:
    // The next `count` rows, RGB, `width` pixels each.
    void add(const std::uint8_t* rows, int width, int count);
    [[nodiscard]] const std::vector<PackedRgb>& colours() const { return colours_; }

  private:
    std::unordered_set<PackedRgb> seen_;
    std::vector<PackedRgb> colours_;
};

class SheetPng {
  public:
    // A sheet of `width` x `height` pixels into `file`: indexed with
    // `palette` (every colour of the sheet, at most 256), or RGB where it
    // is empty.
    SheetPng(StagedPng& file, int width, int height, const std::vector<PackedRgb>& palette);
    ~SheetPng();
    SheetPng(const SheetPng&) = delete;
    SheetPng& operator=(const SheetPng&) = delete;

    // The next `count` rows, RGB; false once anything has failed.
    bool write_rows(const std::uint8_t* rows, int count);
    // Ends the file after its last row; false when anything failed.
    bool finish();
    // Whether what failed was writing the file (its StagedPng says why)
    // rather than libpng (no memory).
    [[nodiscard]] bool file_failed() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace viewer
