// A capture or picture file held in memory, and the screens the display
// path puts on a simulated PC for its records: reelview's run, on a disk
// that holds only this file, whose key waits hand the screen over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/capture_pictures.hpp"
#include "platform/sim/memory_files.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/video_adapter.hpp"

namespace vistaloom {

// What the display path did with one record: the screen at its key wait,
// or, when it did not show it, what it printed instead (UTF-8, lines
// ended by LF).
struct RecordOutcome {
    std::optional<platform::sim::ScreenImage> screen;
    std::uint32_t record_start = 0;
    std::string message;
};

// The file holds no picture the display path shows; `message` is what the
// run printed (UTF-8).
struct NotAPicture {
    std::string message;
};

class PictureFile {
  public:
    // Throws NotAPicture, or std::bad_alloc.
    explicit PictureFile(std::vector<std::uint8_t> bytes);
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    [[nodiscard]] std::size_t count() const { return count_; }
    // Record `index` (below count()) on `profile`. Runs the display path from
    // the start unless the record is among those the last run kept; a run
    // that goes on where the last one stopped keeps twice as many.
    const RecordOutcome& record(std::size_t index, platform::sim::PcProfile profile);

  private:
    void run_from_start(std::size_t first, std::size_t last, platform::sim::PcProfile profile);

    platform::sim::MemoryFiles disk_;
    CapturePictures walk_;
    std::size_t count_ = 0;
    // The records the last run kept: `kept_first_` onwards, on `kept_profile_`.
    std::optional<platform::sim::PcProfile> kept_profile_;
    std::size_t kept_first_ = 0;
    std::vector<RecordOutcome> kept_;
};

}  // namespace vistaloom
