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

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/host/read_ahead.hpp"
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
    // The read-ahead of the capture as the display path reads it, which the
    // threads that compress fill before each picture; none when empty.
    std::function<std::shared_ptr<platform::host::ReadAhead>()> read_ahead;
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
    // A picture, and the file it is written to under its temporary name or
    // what went wrong.
    struct Written {
        std::string name;
        platform::sim::ScreenReading screen;
        PngProvenance told;
        std::unique_ptr<StagedPng> file;
        std::string error;
    };
    // Where the pictures handed on stand: each takes its final name in
    // turn, the next one only after the one before. Whichever thread
    // finishes a picture names it and every one after it that is waiting.
    // The display path writes `handed_on`, and reads `named` and `failed`,
    // without the lock, which it takes only when it is to wait; the other
    // threads write those two under it.
    struct Turns {
        std::mutex mutex;
        std::condition_variable turn_taken;
        std::atomic<int> handed_on{0};    // pictures given to be written, by the display path
        std::atomic<int> named{0};        // pictures whose turn is over
        bool naming = false;              // a thread is naming pictures
        std::map<int, Written> ready;     // written, waiting for their turn
        std::string failure;              // of the first that failed; no name is taken after it
        std::atomic<bool> failed{false};  // `failure` is set
    };

    // Compresses and writes `picture` under its temporary name.
    void write(Written& picture) const;
    // Writes picture `number`, then names the pictures whose turn has come.
    void write_in_turn(Written picture, int number);
    // Names the pictures whose turn has come, with `lock` held.
    void name_in_turn(std::unique_lock<std::mutex>& lock);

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
