#include "viewer/contact_sheet.hpp"

#include <algorithm>
#include <memory>

#include "platform/host/shown_names.hpp"
#include "viewer/png_file.hpp"
#include "viewer/sheet_font.hpp"
#include "viewer/sheet_png.hpp"
#include "viewer/thumbnails.hpp"

namespace viewer {

namespace {

constexpr std::uint16_t ENTER_KEY = 0x1C0D;
// Pixels between the cells and around them, the band of a label under its
// picture, and the label's font size.
constexpr int GAP = 4;
constexpr int LABEL_HEIGHT = 14;
constexpr int LABEL_FONT_PIXELS = 10;
// Quarters of white in a label's pixels, so that its colours are few.
constexpr int LABEL_LEVELS = 4;
constexpr std::uint8_t CROSS_GREY = 128;
constexpr std::uint8_t FULL = 255;

void put(RgbImage& sheet, int x, int y, std::uint8_t grey) {
    const std::size_t at = 3 * (static_cast<std::size_t>(y) * sheet.width + x);
    std::fill_n(sheet.pixels.begin() + static_cast<std::ptrdiff_t>(at), 3, grey);
}

void draw_picture(RgbImage& sheet, int left, int top, const RgbImage& picture) {
    const auto line = 3 * static_cast<std::size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        const std::size_t from = line * static_cast<std::size_t>(y);
        const std::size_t to =
            3 * (static_cast<std::size_t>(top + y) * static_cast<std::size_t>(sheet.width) +
                 static_cast<std::size_t>(left));
        std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(from), line,
                    sheet.pixels.begin() + static_cast<std::ptrdiff_t>(to));
    }
}

// The two diagonals of a cell whose picture was not shown.
void draw_cross(RgbImage& sheet, int left, int top, int width, int height) {
    for (int x = 0; x < width; ++x) {
        const int y = x * (height - 1) / std::max(1, width - 1);
        put(sheet, left + x, top + y, CROSS_GREY);
        put(sheet, left + width - 1 - x, top + y, CROSS_GREY);
    }
}

void draw_label(RgbImage& sheet, int left, int top, const TextCoverage& label) {
    for (int y = 0; y < label.height; ++y) {
        for (int x = 0; x < label.width; ++x) {
            const int level =
                (label.pixels[static_cast<std::size_t>(y) * label.width + x] * LABEL_LEVELS +
                 FULL / 2) /
                FULL;
            put(sheet, left + x, top + y, static_cast<std::uint8_t>(level * FULL / LABEL_LEVELS));
        }
    }
}

}  // namespace

ContactSheet::ContactSheet(SheetSettings settings)
    : settings_(std::move(settings)), pool_(std::max(1U, settings_.jobs)) {}

int ContactSheet::thumbnail_height() const {
    return (settings_.thumbnail_width * 3 + 2) / 4;
}

void ContactSheet::add_shown(ShownPicture picture, const std::string& name) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return on_the_way_ < std::max(1U, settings_.jobs); });
    const platform::sim::ScreenImage& screen = picture.screen;
    Cell& cell = cells_.emplace_back();
    cell.label = name + " " + std::to_string(picture.number) + "/" + std::to_string(picture.count) +
                 " " + std::to_string(screen.width) + "x" + std::to_string(screen.height) + " " +
                 std::to_string(screen.colours.size());
    ++on_the_way_;
    lock.unlock();
    auto shown = std::make_shared<platform::sim::ScreenImage>(std::move(picture.screen));
    pool_.run([this, &cell, shown] {
        RgbImage small = small_picture(*shown, settings_.thumbnail_width, thumbnail_height());
        const std::lock_guard done(mutex_);
        cell.thumbnail = std::move(small);
        --on_the_way_;
        done_.notify_all();
    });
}

void ContactSheet::add_refused(std::string label) {
    const std::lock_guard lock(mutex_);
    cells_.push_back({std::move(label) + " not shown", {}});
}

std::string ContactSheet::write() {
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return on_the_way_ == 0; });
    }
    std::string error;
    const std::unique_ptr<SheetFont> font = SheetFont::open(LABEL_FONT_PIXELS, error);
    if (!font) {
        return error;
    }
    const int cell_width = settings_.thumbnail_width;
    const int cell_height = thumbnail_height() + LABEL_HEIGHT;
    const int count = static_cast<int>(cells_.size());
    const int columns = std::max(1, std::min(settings_.columns, count));
    const int rows = std::max(1, (count + columns - 1) / columns);
    RgbImage sheet{GAP + columns * (cell_width + GAP), GAP + rows * (cell_height + GAP), {}};
    sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 3, 0);
    for (int i = 0; i < count; ++i) {
        const Cell& cell = cells_[static_cast<std::size_t>(i)];
        const int left = GAP + (i % columns) * (cell_width + GAP);
        const int top = GAP + (i / columns) * (cell_height + GAP);
        if (cell.thumbnail.width > 0) {
            draw_picture(sheet, left, top, cell.thumbnail);
        } else {
            draw_cross(sheet, left, top, cell_width, thumbnail_height());
        }
        draw_label(sheet, left, top + thumbnail_height(),
                   font->draw(cell.label, cell_width, LABEL_HEIGHT));
    }
    const std::vector<std::uint8_t> bytes = sheet_png(sheet);
    error = bytes.empty() ? "out of memory" : save_png(bytes, settings_.file, settings_.overwrite);
    return error.empty() ? error
                         : platform::host::shown_name(settings_.file.string()) + ": " + error;
}

SheetKeys::SheetKeys(ContactSheet& sheet, PictureSource pictures, std::string name)
    : sheet_(sheet), pictures_(std::move(pictures)), name_(std::move(name)) {}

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
    return ENTER_KEY;
}

void SheetKeys::finish() {
    if (!shown_any_) {
        // Nothing was shown, so the count is not known: one cell tells it.
        sheet_.add_refused(name_);
        return;
    }
    refused_up_to(count_ + 1);
}

}  // namespace viewer
