// The key waits of the display path, answered by writing what the screen
// shows as the next PNG file instead of waiting for a key: DIR/01.png to
// DIR/99.png, or as many digits as the count of the capture's pictures
// needs for every name (001.png ... 120.png), so that they sort in picture
// order. The folder is made when the first picture is written, so a run that
// shows nothing leaves nothing behind.
//
// The display path runs on; compressing and writing a finished screen can
// go to worker threads, each file under a temporary name that it exchanges
// for its own in picture order, so that every file, and where a failure
// stops the run, are those of a run on one thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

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
    // `folder` is a folder of this capture's own beneath the one named
    // (DIR/FILM): entered without following a link.
    bool own_folder = false;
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
    // Where the pictures handed on stand: each takes its final name in
    // turn, the next one only after the one before.
    struct Turns {
        std::mutex mutex;
        std::condition_variable turn_taken;
        int named = 0;        // pictures whose turn is over
        std::string failure;  // of the first that failed; no name is taken after it
    };

    // Compresses and writes picture `number`, then takes its name in turn.
    void write_in_turn(const platform::sim::ScreenImage& screen, const PngProvenance& told,
                       int number, const std::string& name);

    PictureSource pictures_;
    const DisplaySetup& setup_;
    PngSettings settings_;
    int digits_ = 2;
    int shown_ = 0;
    std::unique_ptr<PngFolder> folder_;
    Turns turns_;
    std::unique_ptr<WorkerPool> pool_;  // none with one job; goes first, ending its jobs
};

}  // namespace viewer
