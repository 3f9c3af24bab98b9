// A contact sheet: every picture of the captures as a small picture under a
// label ("FILM.CAP 2/5 640x350 16"), in a grid, written as one PNG file.
// Each picture is shrunk as the display path shows it, on worker threads,
// and only the small pictures are kept until the sheet is written; a
// picture the hardware refused gets a cell with a cross.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "platform/platform.hpp"
#include "viewer/display_machine.hpp"
#include "viewer/picture_scaling.hpp"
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
    // thread, waiting while every thread has one on its way.
    void add_shown(ShownPicture picture, const std::string& name);
    // A cell for a picture not shown, labelled `label`.
    void add_refused(std::string label);
    // Draws the sheet and writes it; an empty string, or what went wrong.
    std::string write();

  private:
    struct Cell {
        std::string label;
        RgbImage thumbnail;  // none for a picture not shown
    };
    [[nodiscard]] int thumbnail_height() const;

    SheetSettings settings_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::deque<Cell> cells_;  // in order; a cell stays where it is as more come
    unsigned on_the_way_ = 0;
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
