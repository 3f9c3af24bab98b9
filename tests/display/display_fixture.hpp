// Display-mode runs on a simulated machine for the display tests: whole
// runs that keep what the screen showed at every key wait, and a run that
// stands at the body of one record for the decoder's own steps.
#pragma once

#include <string>
#include <vector>

#include "core/messages.hpp"
#include "display/display_run.hpp"
#include "fixtures/fixtures.hpp"
#include "fixtures/sim_run.hpp"
#include "platform/sim/pc/vga.hpp"

namespace fixture {

// Takes a picture of the screen whenever the program waits for a key.
class ScreenKeeper final : public platform::Keyboard {
  public:
    ScreenKeeper(platform::sim::SimPc& pc, platform::Keyboard& keys) : pc_(pc), keys_(keys) {}

    std::uint16_t read_key() override {
        if (pc_.adapter() != nullptr || pc_.resident_interface() != nullptr) {
            screens.push_back(pc_.screen());
        }
        return keys_.read_key();
    }

    std::vector<platform::sim::ScreenImage> screens;

  private:
    platform::sim::SimPc& pc_;
    platform::Keyboard& keys_;
};

struct DisplayMachine {
    explicit DisplayMachine(platform::sim::PcProfile profile = platform::sim::PcProfile::VGA)
        : machine(profile), keeper(machine.pc, machine.console) {}

    // Shows the capture file `file` in display mode.
    void run(const Bytes& file) {
        machine.files.add_file("FILM.CAP", file);
        display::DisplayRun utility(TEST_DISPLAY, {machine.files, machine.console, keeper},
                                    machine.pc, " film.cap");
        run_utility(utility);
    }
    [[nodiscard]] std::string output() const {
        return machine.output_after_opening(core::UtilityMode::DISPLAY);
    }
    [[nodiscard]] platform::sim::Vga& vga() const {
        return dynamic_cast<platform::sim::Vga&>(*machine.pc.adapter());
    }

    SimMachine machine;
    ScreenKeeper keeper;
};

// A display-mode run whose source is `file`, opened and read up to the end
// of its first header, as the record loop leaves it for display_record.
struct RecordAtHand {
    explicit RecordAtHand(const Bytes& file,
                          platform::sim::PcProfile profile = platform::sim::PcProfile::VGA)
        : machine(profile), run(TEST_DISPLAY, machine.platform(), machine.pc, " film.cap") {
        machine.files.add_file("FILM.CAP", file);
        run.state.source_handle = machine.files.open_file("FILM.CAP", 0).value;
        machine.files.read_file(run.state.source_handle, run.state.record_header);
        machine.pc.log().clear();
    }
    [[nodiscard]] platform::sim::Vga& vga() const {
        return dynamic_cast<platform::sim::Vga&>(*machine.pc.adapter());
    }

    SimMachine machine;
    display::DisplayRun run;
};

}  // namespace fixture
