/*
 * Shrinks the screens of several captures on a worker pool while other threads read what is ready.
 * The constructor queues one make for each capture, which replays it and stores each small picture
 * under mutex_. The readers cells, picture and complete take the same lock and return copies, so
 * nobody keeps a reference into a vector that is still growing. arrived_ is called with the lock
 * released, so it may call these readers itself.
 */
#include "viewer/thumbnails.hpp"

#include <algorithm>
#include <climits>

#include "platform/sim/pc/screen_colours.hpp"

namespace viewer {

RgbImage screen_rgb(const platform::sim::ScreenImage& screen) {
    const std::vector<platform::sim::Rgb8> palette = platform::sim::screen_palette(screen);
    RgbImage rgb{screen.width, screen.height, std::vector<std::uint8_t>(screen.pixels.size() * 3)};
    for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
        const std::uint8_t index = screen.pixels[i];
        // An index beyond the palette gets a default Rgb8 instead of reading past the end.
        const platform::sim::Rgb8 colour =
            index < palette.size() ? palette[index] : platform::sim::Rgb8{};
        rgb.pixels[3 * i] = colour.red;
        rgb.pixels[3 * i + 1] = colour.green;
        rgb.pixels[3 * i + 2] = colour.blue;
    }
    return rgb;
}

RgbImage small_picture(const platform::sim::ScreenImage& screen, int width, int height) {
    return scaled_into_window(screen_rgb(screen), {0, 0, width, height}, width, height);
}

// The pool gets no more threads than captures: 8 jobs for 3 captures make 3 threads. The inner max
// keeps the upper bound at 1 when there are no captures, as std::clamp needs bounds in order.
Thumbnails::Thumbnails(const std::vector<DisplaySetup>& setups, unsigned jobs,
                       std::function<void()> arrived)
    : arrived_(std::move(arrived)),
      captures_(setups.size()),
      pool_(std::clamp<unsigned>(jobs, 1,
                                 static_cast<unsigned>(std::max<std::size_t>(1, setups.size())))) {
    // The threads share no lazily settled state: each run gets the
    // character set as the host has it now.
    setups_.reserve(setups.size());
    for (const DisplaySetup& setup : setups) {
        setups_.push_back({setup.deliverable, setup.profile, setup.command_tail,
                           platform::host::HostCharset(setup.charset.utf8()), setup.software,
                           setup.source, setup.capture});
    }
    // Starts only once setups_ is full: the jobs refer to its elements, which would move if the
    // vector still grew.
    for (std::size_t capture = 0; capture < setups_.size(); ++capture) {
        pool_.run([this, capture] { make(capture); });
    }
}

Thumbnails::~Thumbnails() {
    // Only raises the flag; pool_ is destroyed after this body. A make still running calls
    // arrived_ once more, so what that function uses must outlive this object.
    stopping_ = true;
}

void Thumbnails::make(std::size_t capture) {
    if (!stopping_) {
        replay_pictures(setups_[capture], 1, INT_MAX, [&](int /*wait*/, ShownPicture&& shown) {
            if (stopping_) {
                // The callback returns nothing, so an exception is its way out of a replay.
                throw platform::EndOfRun{};
            }
            // Scaled before the lock is taken, so that threads wait for each other only while a
            // finished picture is stored.
            RgbImage small =
                small_picture(std::move(shown.screen).image(), THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT);
            {
                const std::lock_guard lock(mutex_);
                captures_[capture].expected = shown.count;
                captures_[capture].pictures.push_back(std::move(small));
            }
            arrived_();
        });
    }
    {
        const std::lock_guard lock(mutex_);
        // Set for stopped and empty runs too, and before the last arrived_, so that a listener
        // asking complete then sees it.
        captures_[capture].over = true;
    }
    arrived_();
}

std::vector<Thumbnails::Cell> Thumbnails::cells() const {
    const std::lock_guard lock(mutex_);
    std::vector<Cell> cells;
    for (std::size_t capture = 0; capture < captures_.size(); ++capture) {
        const Capture& known = captures_[capture];
        // With 12 pictures expected and 5 made there are 12 cells; if the run ends there, 5
        // remain.
        const int count = known.over
                              ? static_cast<int>(known.pictures.size())
                              : std::max(known.expected, static_cast<int>(known.pictures.size()));
        for (int wait = 1; wait <= count; ++wait) {
            cells.push_back({capture, wait});
        }
    }
    return cells;
}

RgbImage Thumbnails::picture(const Cell& cell) const {
    const std::lock_guard lock(mutex_);
    const std::vector<RgbImage>& pictures = captures_[cell.capture].pictures;
    // A wait of 0 wraps to a huge index and so gives the empty picture; the capture number is not
    // checked.
    const auto index = static_cast<std::size_t>(cell.wait - 1);
    return index < pictures.size() ? pictures[index] : RgbImage{};
}

bool Thumbnails::complete() const {
    const std::lock_guard lock(mutex_);
    return std::all_of(captures_.begin(), captures_.end(),
                       [](const Capture& capture) { return capture.over; });
}

}  // namespace viewer
