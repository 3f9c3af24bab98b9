// The key waits of the display path, answered by writing what the screen
// shows as the next PNG file instead of waiting for a key: DIR/01.png to
// DIR/99.png, or as many digits as the count of the capture's pictures
// needs for every name (001.png ... 120.png), so that they sort in picture
// order. The folder is made when the first picture is written, so a run that
// shows nothing leaves nothing behind.
//
// The display path runs on; compressing a finished screen can go to worker
// threads, and the files are written in picture order as their turn comes,
// so that every file, and where a failure stops the run, are those of a run
// on one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "viewer/display_machine.hpp"
#include "viewer/png_file.hpp"
#include "viewer/worker_pool.hpp"

namespace viewer {

struct PngSettings {
    std::filesystem::path folder;
    bool overwrite = false;
    PixelShape shape = PixelShape::NATIVE;
    // Threads that compress; 1 compresses on the display path's own.
    unsigned jobs = 1;
};

class PngSnapshots final : public platform::Keyboard {
  public:
    using PictureSource = std::function<ShownPicture()>;

    PngSnapshots(PictureSource pictures, const DisplaySetup& setup, PngSettings settings);

    // Hands the picture on and answers with the Enter key; throws
    // platform::EndOfRun when the folder cannot be made or a file, this
    // one or one before it, could not be written.
    std::uint16_t read_key() override;
    // Writes what is still on its way, once the run is over: an empty
    // string, or what went wrong with the first file that failed.
    std::string finish();

  private:
    struct Pending {
        std::filesystem::path path;
        bool shows_picture;
        std::future<std::vector<std::uint8_t>> bytes;
    };
    // Writes the oldest pending file; false, with `failure_` set, when it
    // could not be written.
    bool write_oldest();

    PictureSource pictures_;
    const DisplaySetup& setup_;
    PngSettings settings_;
    int digits_ = 2;
    int shown_ = 0;
    std::string failure_;
    std::deque<Pending> pending_;
    std::unique_ptr<WorkerPool> pool_;  // none with one job
};

}  // namespace viewer
