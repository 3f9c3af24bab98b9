/*
 * Runs the display path on a simulated PC and describes the screen at its key waits. The keyboard
 * given to run() calls shown() from inside the run; shown() joins a reading of the screen with the
 * run's record offset and a separate walk of the capture, which supplies the picture's number and
 * count. run_ is set only while a run is under way. A replay builds a fresh machine and counts key
 * waits to reach the pictures wanted.
 */
#include "viewer/display_machine.hpp"

#include "platform/host/shown_names.hpp"
#include "platform/platform.hpp"
#include "platform/sim/pc/fitted_adapters.hpp"

namespace viewer {

namespace {

// The console of a replay: what the run printed once is not printed again.
class UnseenConsole final : public platform::Console {
  public:
    void put_char(std::uint8_t /*byte*/) override {}
    void sound_beep(std::uint16_t /*timer_divisor*/, std::uint16_t /*wait_loops*/) override {}
};

// Answers each wait with Enter until the last one wanted. With first 3 and last 4, waits 1 and 2
// pass unseen, 3 and 4 go to keep_, and wait 4 then ends the run. keep_ is a reference, so the
// function must outlive the keys.
class ReplayKeys final : public platform::Keyboard {
  public:
    using Keep = std::function<void(int, ShownPicture&&)>;
    ReplayKeys(DisplayMachine& machine, int first, int last, const Keep& keep)
        : machine_(machine), first_(first), last_(last), keep_(keep) {}

    std::uint16_t read_key() override {
        ++waits_;
        if (waits_ >= first_) {
            keep_(waits_, machine_.shown());
        }
        if (waits_ >= last_) {
            throw platform::EndOfRun{};
        }
        return platform::ENTER_KEY;
    }

  private:
    DisplayMachine& machine_;
    int first_;
    int last_;
    const Keep& keep_;
    int waits_ = 0;
};

}  // namespace

std::string picture_mode_text(const platform::sim::ScreenImage& screen) {
    return std::to_string(screen.width) + "x" + std::to_string(screen.height) + " " +
           std::to_string(screen.colours.size()) + " colours";
}

// Only the capture's file name goes into the PNG, not its folder. The values follow the order of
// the fields in PngProvenance.
PngProvenance provenance(const ShownPicture& picture, const DisplaySetup& setup) {
    return {setup.software,       platform::host::shown_name(picture.capture.filename().string()),
            picture.number,       picture.count,
            picture.record_start, std::string(platform::sim::profile_name(setup.profile)),
            picture.missing_bytes};
}

DisplayMachine::DisplayMachine(const DisplaySetup& setup)
    : setup_(setup),
      pc_(platform::sim::describe(setup.profile), platform::sim::fitted_adapter(setup.profile)),
      walk_files_(setup.charset),
      pictures_(walk_files_) {
    walk_files_.name_source(setup.source, platform::host::Dash::STANDARD_INPUT);
    // A run may show thousands of pictures: the machine keeps no log of them.
    pc_.log().set_recording(false);
}

std::optional<platform::EndOfRun> DisplayMachine::run(platform::Platform machine) {
    display::DisplayRun run(setup_.deliverable, machine, pc_, setup_.command_tail);
    run_ = &run;
    // Makes the first shown() of this run open the walk anew, by the source name the run then
    // holds.
    walk_open_ = false;
    std::optional<platform::EndOfRun> ended = run_utility(run);
    outcome_ = run.outcome;
    run_ = nullptr;
    return ended;
}

ShownPicture DisplayMachine::shown() {
    ShownPicture picture;
    picture.screen = pc_.screen_reading();
    // Outside a run there is no program state to ask, so the picture carries the screen alone.
    if (run_ == nullptr) {
        return picture;
    }
    const core::ProgramState& state = run_->state;
    const char* name = state.source_name.data();
    if (!walk_open_) {
        pictures_.open(name);
        walk_open_ = true;
    }
    picture.capture = setup_.capture;
    picture.record_start = state.record_start;
    picture.number = pictures_.number_at(state.record_start);
    picture.count = pictures_.count();
    picture.missing_bytes = pictures_.missing_bytes(state.record_start);
    // Repeated waits on one record add a single line. An empty optional differs from any offset,
    // so a record at offset 0 is reported too.
    if (picture.missing_bytes != 0 && last_cut_short_ != state.record_start) {
        last_cut_short_ = state.record_start;
        cut_short_.push_back(platform::host::shown_name(picture.capture.string()) + ": picture " +
                             std::to_string(picture.number) +
                             " is cut short: " + std::to_string(picture.missing_bytes) +
                             " bytes of its record are missing");
    }
    return picture;
}

void replay_pictures(const DisplaySetup& setup, int first, int last,
                     const std::function<void(int wait, ShownPicture&& picture)>& keep) {
    DisplayMachine machine(setup);
    platform::host::HostFiles files(setup.charset);
    files.name_source(setup.source, platform::host::Dash::STANDARD_INPUT);
    UnseenConsole console;
    ReplayKeys keys(machine, first, last, keep);
    machine.run({files, console, keys});
}

}  // namespace viewer
