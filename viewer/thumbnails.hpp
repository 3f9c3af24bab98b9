// Small pictures of every picture of the captures, for the window's grid:
// each capture's display path run once more on worker threads, each of its
// screens shrunk to THUMBNAIL_WIDTH x THUMBNAIL_HEIGHT as it is shown.
// Only the small pictures are kept, so memory grows by about 9 KB a picture.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "viewer/display_machine.hpp"
#include "viewer/picture_scaling.hpp"
#include "viewer/worker_pool.hpp"

namespace viewer {

inline constexpr int THUMBNAIL_WIDTH = 64;
inline constexpr int THUMBNAIL_HEIGHT = 48;

// The RGB pixels of `screen` in its colours.
RgbImage screen_rgb(const platform::sim::ScreenImage& screen);

// `screen` in its colours at `width` x `height`, each pixel the mean of the
// part of the screen it covers.
RgbImage small_picture(const platform::sim::ScreenImage& screen, int width, int height);

class Thumbnails {
  public:
    // One picture of the grid: key wait `wait` (from 1) of capture `capture`.
    struct Cell {
        std::size_t capture = 0;
        int wait = 0;
    };

    // Starts making the small pictures of the runs made from `setups` on
    // `jobs` threads; `arrived` is called, on those threads, after each.
    Thumbnails(const std::vector<DisplaySetup>& setups, unsigned jobs,
               std::function<void()> arrived);
    // Stops the runs still going.
    ~Thumbnails();
    Thumbnails(const Thumbnails&) = delete;
    Thumbnails& operator=(const Thumbnails&) = delete;

    // The cells so far, in order: the pictures each capture's walk counts,
    // until its run is over, and then those it showed.
    [[nodiscard]] std::vector<Cell> cells() const;
    // The small picture of `cell`; an empty one while it is not made yet.
    [[nodiscard]] RgbImage picture(const Cell& cell) const;
    // Whether every run is over.
    [[nodiscard]] bool complete() const;

  private:
    struct Capture {
        std::vector<RgbImage> pictures;  // by key wait
        int expected = 0;                // the pictures the walk counts
        bool over = false;
    };
    void make(std::size_t capture);

    std::vector<DisplaySetup> setups_;  // with the host's character set settled
    std::function<void()> arrived_;
    mutable std::mutex mutex_;
    std::vector<Capture> captures_;
    std::atomic<bool> stopping_ = false;
    WorkerPool pool_;  // last, so that it ends before the rest goes
};

}  // namespace viewer
