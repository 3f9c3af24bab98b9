#include "viewer/picture_scaling.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace viewer {

namespace {

// Screen columns per picture column.
constexpr std::array<double, 11> ZOOM_LEVELS{0.25, 1.0 / 3, 0.5, 2.0 / 3, 1, 1.5, 2, 3, 4, 6, 8};
constexpr double SAME_LEVEL = 1e-6;

// The picture pixels that make one screen pixel along one axis, with their
// shares, which add up to `total`.
struct Taps {
    int first = 0;
    std::vector<std::int64_t> shares;
};

// Along an axis of `source` picture pixels shown as `shown` screen pixels:
// the taps of screen pixel `at` (counted from the start of the area).
Taps taps_of(std::int64_t at, std::int64_t source, std::int64_t shown) {
    Taps taps;
    if (shown >= source) {
        // A whole block: the picture pixel under the screen pixel's middle.
        taps.first = static_cast<int>((2 * at + 1) * source / (2 * shown));
        taps.shares.push_back(source);
        return taps;
    }
    // Screen pixel `at` covers [at * source, (at + 1) * source) in units of
    // 1/shown picture pixel; picture pixel i covers [i * shown, (i + 1) * shown).
    const std::int64_t begin = at * source;
    const std::int64_t end = begin + source;
    taps.first = static_cast<int>(begin / shown);
    for (std::int64_t i = taps.first; i * shown < end; ++i) {
        taps.shares.push_back(std::min(end, (i + 1) * shown) - std::max(begin, i * shown));
    }
    return taps;
}

}  // namespace

Area fitted_area(int width, int height) {
    const int w = std::min(width, height * 4 / 3);
    return centred_area(width, height, w);
}

Area centred_area(int window_width, int window_height, int width) {
    const int height = width * 3 / 4;
    return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

double zoom_in(double scale) {
    for (const double level : ZOOM_LEVELS) {
        if (level > scale + SAME_LEVEL) {
            return level;
        }
    }
    return ZOOM_LEVELS.back();
}

double zoom_out(double scale) {
    for (auto level = ZOOM_LEVELS.rbegin(); level != ZOOM_LEVELS.rend(); ++level) {
        if (*level < scale - SAME_LEVEL) {
            return *level;
        }
    }
    return ZOOM_LEVELS.front();
}

RgbImage scaled_into_window(const RgbImage& picture, const Area& area, int window_width,
                            int window_height) {
    RgbImage out{window_width, window_height,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(window_width) *
                                           static_cast<std::size_t>(window_height) * 3)};
    if (picture.width <= 0 || picture.height <= 0 || area.width <= 0 || area.height <= 0) {
        return out;
    }
    const int left = std::max(0, area.x);
    const int right = std::min(window_width, area.x + area.width);
    const int top = std::max(0, area.y);
    const int bottom = std::min(window_height, area.y + area.height);
    if (left >= right || top >= bottom) {
        return out;
    }
    std::vector<Taps> columns;
    for (int x = left; x < right; ++x) {
        columns.push_back(taps_of(x - area.x, picture.width, area.width));
    }
    std::vector<Taps> lines;
    for (int y = top; y < bottom; ++y) {
        lines.push_back(taps_of(y - area.y, picture.height, area.height));
    }
    // The picture lines the window needs, scaled across: each colour times
    // the picture's width.
    const int first_line = lines.front().first;
    const int last_line = lines.back().first + static_cast<int>(lines.back().shares.size()) - 1;
    const std::size_t width = columns.size();
    std::vector<std::uint32_t> across(static_cast<std::size_t>(last_line - first_line + 1) * width *
                                      3);
    for (int line = first_line; line <= last_line; ++line) {
        const std::uint8_t* source =
            picture.pixels.data() + static_cast<std::size_t>(line) * picture.width * 3;
        std::uint32_t* target =
            across.data() + static_cast<std::size_t>(line - first_line) * width * 3;
        for (const Taps& taps : columns) {
            for (std::size_t c = 0; c < 3; ++c) {
                std::int64_t colour = 0;
                for (std::size_t i = 0; i < taps.shares.size(); ++i) {
                    colour += source[(taps.first + i) * 3 + c] * taps.shares[i];
                }
                *target++ = static_cast<std::uint32_t>(colour);
            }
        }
    }
    const std::int64_t total = static_cast<std::int64_t>(picture.width) * picture.height;
    for (std::size_t y = 0; y < lines.size(); ++y) {
        const Taps& taps = lines[y];
        std::uint8_t* target =
            out.pixels.data() + ((static_cast<std::size_t>(top) + y) * window_width + left) * 3;
        for (std::size_t x = 0; x < width * 3; ++x) {
            std::int64_t colour = 0;
            for (std::size_t i = 0; i < taps.shares.size(); ++i) {
                colour += across[(taps.first - first_line + i) * width * 3 + x] * taps.shares[i];
            }
            target[x] = static_cast<std::uint8_t>((colour + total / 2) / total);
        }
    }
    return out;
}

}  // namespace viewer
