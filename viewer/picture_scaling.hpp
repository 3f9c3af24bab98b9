// How the window scales a picture: the area it takes in the window, and its
// pixels at that size.
//
// Where a picture is shown larger, each of its columns (and lines) becomes a
// whole block of screen pixels, the blocks spread evenly: at a whole-number
// scale all are equally wide, between two whole numbers n and n+1 each is n
// or n+1 screen pixels wide, in the order that keeps every column nearest to
// where it belongs. Nothing is blurred and no column is dropped. Where a
// picture is shown smaller, each screen pixel is the mean of the part of the
// picture it covers, so that every column still counts by its share.
#pragma once

#include <cstdint>
#include <vector>

namespace viewer {

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The largest 4:3 area in the middle of a window `width` x `height`.
Area fitted_area(int width, int height);

// A 4:3 area `width` wide in the middle of the window; wider or taller
// than the window when zoomed in, with its middle at the window's middle.
Area centred_area(int window_width, int window_height, int width);

// The zoom levels, in screen columns per picture column: the level above
// or below `scale`.
double zoom_in(double scale);
double zoom_out(double scale);

// RGB pixels, three bytes each, line by line.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// The part of `picture`, scaled to `area`, that falls inside a window of
// `window_width` x `window_height`: a window-sized image, black outside
// the area.
RgbImage scaled_into_window(const RgbImage& picture, const Area& area, int window_width,
                            int window_height);

}  // namespace viewer
