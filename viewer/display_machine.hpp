// One run of the display path on a simulated PC of its own, and what the
// screen shows at each of its key waits. The window and the PNG writer are
// its keyboards; going back in the window runs a second machine from the
// start up to the picture asked for, which shows the same pixels again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/deliverable.hpp"
#include "display/capture_pictures.hpp"
#include "display/display_run.hpp"
#include "platform/host/code_page.hpp"
#include "platform/host/host_files.hpp"
#include "platform/platform.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"
#include "viewer/png_file.hpp"

namespace viewer {

// What a key wait shows, and where it comes from.
struct ShownPicture {
    platform::sim::ScreenReading screen;  // read on whichever thread needs its pixels
    std::filesystem::path capture;        // the capture file on the host
    std::uint32_t record_start = 0;       // the record's byte offset in the capture
    int number = 0;                       // its place among the capture's pictures, from 1
    int count = 0;                        // the pictures of the capture
    std::uint32_t missing_bytes = 0;      // of its record, where the capture ends first
};

// "640x350 16 colours": what the screen shows.
std::string picture_mode_text(const platform::sim::ScreenImage& screen);

// Everything a run of the display path is made from.
struct DisplaySetup {
    const core::DeliverableOf<display::DisplayRun>& deliverable;
    platform::sim::PcProfile profile;
    std::string command_tail;             // as DOS holds it: a blank, then the arguments
    platform::host::HostCharset charset;  // how names are written on the host
    std::string software;                 // what PNG files name as their maker: "reelview 1.0.0"
    std::string source;                   // the host path the source opens by (HostSource)
    std::filesystem::path capture;        // the capture's name, as pictures tell it
};

// What the PNG file of a picture tells of it.
PngProvenance provenance(const ShownPicture& picture, const DisplaySetup& setup);

class DisplayMachine {
  public:
    explicit DisplayMachine(const DisplaySetup& setup);

    // Runs the display path on `machine`, whose keyboard answers its key
    // waits; during them shown() tells what is on the screen.
    std::optional<platform::EndOfRun> run(platform::Platform machine);
    [[nodiscard]] ShownPicture shown();
    // How the last run ended.
    [[nodiscard]] core::RunOutcome outcome() const { return outcome_; }
    // A line for each picture shown whose record the end of the capture
    // cut short: the capture, the picture, the bytes missing.
    [[nodiscard]] const std::vector<std::string>& cut_short() const { return cut_short_; }

  private:
    const DisplaySetup& setup_;
    platform::sim::SimPc pc_;
    platform::host::HostFiles walk_files_;
    display::CapturePictures pictures_;
    const display::DisplayRun* run_ = nullptr;
    core::RunOutcome outcome_ = core::RunOutcome::DONE;
    std::vector<std::string> cut_short_;
    std::optional<std::uint32_t> last_cut_short_;  // the record of the last line
    bool walk_open_ = false;                       // `pictures_` walks the capture of this run
};

// Runs the display path again from the start on a machine of its own, with
// its messages unseen, and hands `keep` the pictures of the key waits
// `first` to `last` (counted from 1); stops after `last`.
void replay_pictures(const DisplaySetup& setup, int first, int last,
                     const std::function<void(int wait, ShownPicture&& picture)>& keep);

}  // namespace viewer
