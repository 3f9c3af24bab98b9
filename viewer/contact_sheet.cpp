/*
 * Gathers labelled thumbnails and writes them as one PNG grid. The calling thread draws each label
 * and queues a cell in held_; a pool job shrinks the picture and marks the cell done. Later calls
 * move finished cells from the front of the queue to the scratch file, so the file keeps their
 * order. write() drains the queue, then reads the file back, first for the palette if the colours
 * fit one, then for the rows. mutex_ guards the queue between caller and workers, and once
 * failure_ is set nothing more is stored.
 */
#include "viewer/contact_sheet.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/host/shown_names.hpp"
#include "platform/platform.hpp"
#include "viewer/png_file.hpp"
#include "viewer/thumbnails.hpp"

namespace viewer {

namespace {

// Pixels between the cells and around them, the band of a label under its
// picture, and the label's font size.
constexpr int GAP = 4;
constexpr int LABEL_HEIGHT = 14;
constexpr int LABEL_FONT_PIXELS = 10;
// Quarters of white in a label's pixels, so that its colours are few.
constexpr int LABEL_LEVELS = 4;
constexpr std::uint8_t CROSS_GREY = 128;
constexpr std::uint8_t FULL = 255;
// The rows libpng takes from PNG files unless told otherwise, as do most
// programs that read them.
constexpr long long MOST_PNG_ROWS = 1000000;
// The sheet's rows at hand at a time, at most (or one, where it is wider).
constexpr std::size_t BAND_BYTES = 512 * 1024;

void put(RgbImage& cell, int x, int y, std::uint8_t grey) {
    const std::size_t at = 3 * (static_cast<std::size_t>(y) * cell.width + x);
    std::fill_n(cell.pixels.begin() + static_cast<std::ptrdiff_t>(at), 3, grey);
}

void draw_picture(RgbImage& cell, const RgbImage& picture) {
    const auto line = 3 * static_cast<std::size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(line * y), line,
                    cell.pixels.begin() +
                        static_cast<std::ptrdiff_t>(3 * static_cast<std::size_t>(y) * cell.width));
    }
}

// The two diagonals of a cell whose picture was not shown.
void draw_cross(RgbImage& cell, int width, int height) {
    for (int x = 0; x < width; ++x) {
        // Spreads the rows over the width: at 160 by 120, x 80 gives 80 * 119 / 159 = 59 and x 159
        // gives row 119. The max() keeps a width of 1 from dividing by zero.
        const int y = x * (height - 1) / std::max(1, width - 1);
        put(cell, x, y, CROSS_GREY);
        put(cell, width - 1 - x, y, CROSS_GREY);
    }
}

void draw_label(RgbImage& cell, int top, const TextCoverage& label) {
    for (int y = 0; y < label.height; ++y) {
        for (int x = 0; x < label.width; ++x) {
            // Rounds a coverage of 0 to 255 to a level of 0 to 4: 31 gives 251 / 255 = 0 and 32
            // gives 255 / 255 = 1. The greys are thus 0, 63, 127, 191 and 255.
            const int level =
                (label.pixels[static_cast<std::size_t>(y) * label.width + x] * LABEL_LEVELS +
                 FULL / 2) /
                FULL;
            put(cell, x, top + y, static_cast<std::uint8_t>(level * FULL / LABEL_LEVELS));
        }
    }
}

// The colours of `cell`, up to one more than a palette takes.
std::vector<PackedRgb> colours_of(const RgbImage& cell) {
    std::unordered_set<PackedRgb> colours;
    const std::size_t pixels = static_cast<std::size_t>(cell.width) * cell.height;
    // One colour too many is enough to tell that no palette will do, so the rest of the cell is
    // not looked at.
    for (std::size_t i = 0; i < pixels && colours.size() <= MOST_PALETTE_COLOURS; ++i) {
        colours.insert(packed_rgb(cell.pixels.data() + 3 * i));
    }
    return {colours.begin(), colours.end()};
}

}  // namespace

ContactSheet::ContactSheet(SheetSettings settings)
    : settings_(std::move(settings)), pool_(std::max(1U, settings_.jobs)) {}

// Rounds to the nearest, halves upwards: 160 gives 482 / 4 = 120, and 162 (exactly 121.5) gives
// 488 / 4 = 122.
int ContactSheet::thumbnail_height() const {
    return (settings_.thumbnail_width * 3 + 2) / 4;
}

int ContactSheet::cell_height() const {
    return thumbnail_height() + LABEL_HEIGHT;
}

RgbImage ContactSheet::black_cell() const {
    RgbImage cell{settings_.thumbnail_width, cell_height(), {}};
    cell.pixels.resize(3 * static_cast<std::size_t>(cell.width) * cell.height);
    return cell;
}

std::string ContactSheet::named(const std::string& problem) const {
    return platform::host::shown_name(settings_.file.string()) + ": " + problem;
}

std::string ContactSheet::cells_file_problem(const std::string& doing) const {
    return "cannot " + doing + " a temporary file in " +
           platform::host::shown_name(cells_file_->folder().string()) + ": " + cells_file_->error();
}

// Called on the thread that adds pictures, not in the pool jobs, so font_ needs no lock. A font
// that will not open sets failure_, which keeps later calls from trying again.
TextCoverage ContactSheet::label_pixels(const std::string& label) {
    if (!font_ && failure_.empty()) {
        std::string error;
        font_ = SheetFont::open(LABEL_FONT_PIXELS, error);
        if (!font_) {
            failure_ = named(error);
        }
    }
    return font_ ? font_->draw(label, settings_.thumbnail_width, LABEL_HEIGHT) : TextCoverage{};
}

void ContactSheet::add_shown(ShownPicture picture, const std::string& name) {
    const platform::sim::ScreenReading& screen = picture.screen;
    auto label = std::make_shared<TextCoverage>(label_pixels(
        name + " " + std::to_string(picture.number) + "/" + std::to_string(picture.count) + " " +
        std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + " " +
        std::to_string(screen.colour_count())));
    // Twice as many cells as threads, so that each has the next waiting
    // while the first is stored.
    const std::size_t most_held = 2 * static_cast<std::size_t>(std::max(1U, settings_.jobs));
    std::unique_lock lock(mutex_);
    // Only store_done() shortens the queue, as a worker merely marks its cell, so it runs before
    // the first wait and after each wake-up. With 4 jobs, a ninth cell waits until the front one
    // of 8 is stored.
    for (store_done(lock); failure_.empty() && held_.size() >= most_held; store_done(lock)) {
        done_.wait(lock);
    }
    if (!room_for_another()) {
        return;
    }
    // The job keeps this reference without the lock. A deque leaves its other elements in place
    // when cells join at the back or leave from the front, and this cell leaves only after the job
    // has set done.
    Cell& cell = held_.emplace_back();
    lock.unlock();
    auto shown = std::make_shared<platform::sim::ScreenReading>(std::move(picture.screen));
    pool_.run([this, &cell, shown, label] {
        RgbImage pixels = black_cell();
        thread_local platform::sim::ScreenImage spare;
        draw_picture(pixels, small_picture(shown->image_in(spare), settings_.thumbnail_width,
                                           thumbnail_height()));
        draw_label(pixels, thumbnail_height(), *label);
        // Read without the lock, hence atomic. A late view of it costs only a needless count, as
        // store_done() caps the sheet's colours itself.
        std::vector<PackedRgb> colours =
            many_colours_ ? std::vector<PackedRgb>{} : colours_of(pixels);
        const std::lock_guard done(mutex_);
        cell.pixels = std::move(pixels);
        cell.colours = std::move(colours);
        cell.done = true;
        done_.notify_all();
    });
}

// Drawn on the calling thread and queued as done already, yet it is stored only after the cells
// before it, so the pictures stay in order.
void ContactSheet::add_refused(const std::string& label) {
    const TextCoverage text = label_pixels(label + " not shown");
    RgbImage pixels = black_cell();
    draw_cross(pixels, settings_.thumbnail_width, thumbnail_height());
    draw_label(pixels, thumbnail_height(), text);
    std::vector<PackedRgb> colours = many_colours_ ? std::vector<PackedRgb>{} : colours_of(pixels);
    std::unique_lock lock(mutex_);
    if (room_for_another()) {
        held_.push_back({std::move(pixels), std::move(colours), true});
        store_done(lock);
    }
}

// Five cells in 4 columns at a width of 160 need (5 + 3) / 4 = 2 rows, so 4 + 2 * (134 + 4) = 280
// pixels.
long long ContactSheet::sheet_height(int cells) const {
    const int columns = std::max(1, std::min(settings_.columns, cells));
    return GAP + static_cast<long long>(std::max(1, (cells + columns - 1) / columns)) *
                     (cell_height() + GAP);
}

bool ContactSheet::room_for_another() {
    // Counts the cells in the file, those queued and the new one. In 4 columns at a width of 160,
    // 28,984 cells reach 999,952 pixels and the next is turned away. The limit also lets write()
    // hold the height in an int.
    const int cells = stored_ + static_cast<int>(held_.size()) + 1;
    if (failure_.empty() && sheet_height(cells) > MOST_PNG_ROWS) {
        failure_ = named(
            "a sheet of " + std::to_string(cells) + " pictures is " +
            std::to_string(sheet_height(cells)) + " pixels high, more than PNG readers take (" +
            std::to_string(MOST_PNG_ROWS) + "); give more --columns or a smaller --thumb-width");
    }
    return failure_.empty();
}

std::string ContactSheet::failure() {
    const std::lock_guard lock(mutex_);
    return failure_;
}

// Opens the lock while it counts colours and writes to disk, so that workers can hand in cells
// meanwhile. The cell being stored is then in neither held_ nor stored_, so the sheet must be fed
// and written by one thread.
void ContactSheet::store_done(std::unique_lock<std::mutex>& lock) {
    while (failure_.empty() && !held_.empty() && held_.front().done) {
        const Cell cell = std::move(held_.front());
        held_.pop_front();
        lock.unlock();
        for (const PackedRgb colour : cell.colours) {
            if (colours_.size() > MOST_PALETTE_COLOURS) {
                break;
            }
            colours_.insert(colour);
        }
        many_colours_ = colours_.size() > MOST_PALETTE_COLOURS;
        std::string problem;
        if (!cells_file_) {
            const char* temporary = std::getenv("TMPDIR");
            cells_file_ =
                ScratchFile::make({settings_.file.parent_path(),
                                   temporary != nullptr && *temporary != '\0' ? temporary : "/tmp"},
                                  problem);
        }
        if (cells_file_ && !cells_file_->append(cell.pixels.pixels)) {
            problem = cells_file_problem("write");
        }
        lock.lock();
        if (problem.empty()) {
            ++stored_;
        } else {
            failure_ = named(problem);
        }
    }
}

bool ContactSheet::each_band(int columns,
                             const std::function<bool(const std::uint8_t*, int)>& take) {
    const int width = settings_.thumbnail_width;
    // At 4 columns of 160 a row takes 3 * (4 + 4 * 164) = 1,980 bytes, and a band holds all 134
    // rows of a cell; at 40 columns it takes 19,692, and a band holds 26.
    const std::size_t row_bytes = 3 * static_cast<std::size_t>(GAP + columns * (width + GAP));
    const std::size_t cell_line = 3 * static_cast<std::size_t>(width);
    const std::size_t cell_bytes = cell_line * cell_height();
    // A band is as many rows of a row of cells as fit in BAND_BYTES.
    const int band_rows = static_cast<int>(std::clamp<std::size_t>(
        BAND_BYTES / row_bytes, 1, static_cast<std::size_t>(cell_height())));
    // Starts black, and only the cells' columns are written afterwards, so the gaps between them
    // stay black in each band.
    std::vector<std::uint8_t> band(row_bytes * band_rows);
    const std::vector<std::uint8_t> black(row_bytes);
    const auto gap = [&] {
        for (int y = 0; y < GAP; ++y) {
            if (!take(black.data(), 1)) {
                return false;
            }
        }
        return true;
    };
    // A stop asked for by take() still returns true; false is kept for cells that cannot be read.
    if (!gap()) {
        return true;
    }
    for (int first = 0; first < stored_; first += columns) {
        const int shown = std::min(columns, stored_ - first);
        for (int top = 0; top < cell_height(); top += band_rows) {
            const int rows = std::min(band_rows, cell_height() - top);
            for (int column = 0; column < columns; ++column) {
                std::uint8_t* left =
                    band.data() + 3 * static_cast<std::size_t>(GAP + column * (width + GAP));
                // The last row may have fewer cells than columns; its empty places may still hold
                // pixels of an earlier band and must be blacked out.
                if (column >= shown) {
                    for (int y = 0; y < rows; ++y) {
                        std::fill_n(left + row_bytes * y, cell_line, 0);
                    }
                } else if (!cells_file_->read_lines(cell_bytes * (first + column) + cell_line * top,
                                                    cell_line, rows, left, row_bytes)) {
                    return false;
                }
            }
            if (!take(band.data(), rows)) {
                return true;
            }
        }
        if (!gap()) {
            return true;
        }
    }
    return true;
}

std::string ContactSheet::write() {
    {
        std::unique_lock lock(mutex_);
        // Once the queue is empty no job touches a cell any more, so the code after this block
        // reads the members without the lock.
        for (store_done(lock); failure_.empty() && !held_.empty(); store_done(lock)) {
            done_.wait(lock);
        }
        if (!failure_.empty()) {
            return failure_;
        }
    }
    const int cell_width = settings_.thumbnail_width;
    const int columns = std::max(1, std::min(settings_.columns, stored_));
    const int width = GAP + columns * (cell_width + GAP);
    const auto height = static_cast<int>(sheet_height(stored_));
    const auto unreadable = [this] { return named(cells_file_problem("read")); };
    // Indexed: the palette in the order its colours first come, row by row.
    std::vector<PackedRgb> palette;
    if (colours_.size() <= MOST_PALETTE_COLOURS) {
        FirstSeenColours seen;
        // Stops reading once as many colours have been seen as store_done() counted, often well
        // before the end of the sheet.
        if (!each_band(columns, [&](const std::uint8_t* band, int count) {
                seen.add(band, width, count);
                return seen.colours().size() < colours_.size();
            })) {
            return unreadable();
        }
        palette = seen.colours();
    }
    std::string error;
    const std::unique_ptr<PngFolder> folder = PngFolder::of_file(settings_.file, error);
    if (!folder) {
        return named(error);
    }
    StagedPng file(*folder, settings_.file.filename().string(), settings_.overwrite);
    SheetPng png(file, width, height, palette);
    // A false from write_rows() stops the bands, but each_band() still returns true, so a failed
    // write shows only in finish().
    if (!each_band(columns, [&](const std::uint8_t* band, int count) {
            return png.write_rows(band, count);
        })) {
        return unreadable();
    }
    if (!png.finish()) {
        return named(png.file_failed() ? file.publish() : "out of memory");
    }
    error = file.publish();
    return error.empty() ? error : named(error);
}

SheetKeys::SheetKeys(ContactSheet& sheet, PictureSource pictures, std::string name)
    : sheet_(sheet), pictures_(std::move(pictures)), name_(std::move(name)) {}

// Adds a cell for each number strictly between last_ and `number`, then leaves last_ at `number`:
// from 2 to 5 it adds 3 and 4. Numbers must rise from call to call.
void SheetKeys::refused_up_to(int number) {
    for (++last_; last_ < number; ++last_) {
        sheet_.add_refused(name_ + " " + std::to_string(last_) + "/" + std::to_string(count_));
    }
}

std::uint16_t SheetKeys::read_key() {
    ShownPicture picture = pictures_();
    count_ = picture.count;
    refused_up_to(picture.number);
    shown_any_ = true;
    sheet_.add_shown(std::move(picture), name_);
    // The failure may stem from an earlier picture, since cells are stored after they are added.
    // Ending the run spares work on a sheet that cannot be written.
    if (std::string failure = sheet_.failure(); !failure.empty()) {
        throw platform::EndOfRun{std::move(failure)};
    }
    return platform::ENTER_KEY;
}

void SheetKeys::finish() {
    if (!shown_any_) {
        // Nothing was shown, so the count is not known: one cell tells it.
        sheet_.add_refused(name_);
        return;
    }
    // The bound itself is left out, hence one more: with 3 of 5 shown last, cells 4 and 5 are
    // added; with 5, none.
    refused_up_to(count_ + 1);
}

}  // namespace viewer
