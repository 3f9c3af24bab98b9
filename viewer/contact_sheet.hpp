// A contact sheet: every picture of the captures as a small picture under a
// label ("FILM.CAP 2/5 640x350 16"), in a grid, written as one PNG file.
// Each picture is shrunk as the display path shows it, on worker threads;
// a picture the hardware refused gets a cell with a cross. The finished
// cells go, in order, to a temporary file without a name (ScratchFile) as
// their colours are counted, and the sheet is written from there a band
// of rows at a time: what is held stays the same however many pictures
// there are, and the disk holds a cell's pixels for each (64,320 bytes at
// the width of 160).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/platform.hpp"
#include "viewer/display_machine.hpp"
#include "viewer/picture_scaling.hpp"
#include "viewer/scratch_file.hpp"
#include "viewer/sheet_font.hpp"
#include "viewer/sheet_png.hpp"
#include "viewer/worker_pool.hpp"

namespace viewer {

struct SheetSettings {
    std::filesystem::path file;
    bool overwrite = false;
    int columns = 4;
    int thumbnail_width = 160;  // the height is three quarters of it
    unsigned jobs = 1;          // threads that shrink the pictures
};

class ContactSheet {
  public:
    explicit ContactSheet(SheetSettings settings);

    // Picture `picture` of capture `name` as shown; shrunk on a worker
    // thread, waiting while as many cells as twice the threads are still to
    // be stored.
    void add_shown(ShownPicture picture, const std::string& name);
    // A cell for a picture not shown, labelled `label`.
    void add_refused(const std::string& label);
    // Empty while all goes well; otherwise what went wrong (the font cannot
    // be opened, the cells cannot be stored), after which the sheet cannot
    // be written.
    [[nodiscard]] std::string failure();
    // Writes the sheet: an empty string, or what went wrong.
    std::string write();

  private:
    struct Cell {
        RgbImage pixels;                 // the small picture over its label
        std::vector<PackedRgb> colours;  // its colours, up to one past a palette's
        bool done = false;
    };
    [[nodiscard]] int thumbnail_height() const;
    [[nodiscard]] int cell_height() const;
    // A cell's pixels, all black.
    [[nodiscard]] RgbImage black_cell() const;
    // The height in pixels of a sheet of `cells` cells.
    [[nodiscard]] long long sheet_height(int cells) const;
    // Whether one more cell leaves a sheet that can be written, with the
    // lock held; if not, the failure says why.
    bool room_for_another();
    // The label drawn in the font, opened for the first one; empty when it
    // cannot be.
    TextCoverage label_pixels(const std::string& label);
    // Moves the finished cells at the front to the file, with `lock` held.
    void store_done(std::unique_lock<std::mutex>& lock);
    // The sheet's rows a band at a time, top to bottom, each band handed to
    // `take(rows, count)`, which may stop them by answering false; false
    // when the cells cannot be read.
    bool each_band(int columns, const std::function<bool(const std::uint8_t*, int)>& take);
    // `problem` of the sheet's file, named.
    [[nodiscard]] std::string named(const std::string& problem) const;
    // What failed as the cells' file was read or written (`doing`).
    [[nodiscard]] std::string cells_file_problem(const std::string& doing) const;

    SheetSettings settings_;
    std::unique_ptr<SheetFont> font_;
    std::unique_ptr<ScratchFile> cells_file_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::deque<Cell> held_;                  // in order; a cell stays where it is as more come
    int stored_ = 0;                         // cells in the file
    std::unordered_set<PackedRgb> colours_;  // of the sheet, up to one past a palette's
    std::atomic<bool> many_colours_{false};  // more than a palette's: cells need not count
    std::string failure_;
    WorkerPool pool_;  // last, so that it ends before the rest goes
};

// The key waits of one capture's run, answered by adding what the screen
// shows to the sheet; the pictures it passed by without a key wait were
// refused.
class SheetKeys final : public platform::Keyboard {
  public:
    using PictureSource = std::function<ShownPicture()>;
    SheetKeys(ContactSheet& sheet, PictureSource pictures, std::string name);

    std::uint16_t read_key() override;
    // The run is over: the pictures after the last one shown were refused.
    void finish();

  private:
    void refused_up_to(int number);

    ContactSheet& sheet_;
    PictureSource pictures_;
    std::string name_;  // the capture's file name, as shown to the user
    int last_ = 0;      // the number of the last picture shown
    int count_ = 0;     // the pictures of the capture
    bool shown_any_ = false;
};

}  // namespace viewer
