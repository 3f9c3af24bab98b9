// The strip decoder alone over arbitrary record bodies on each machine that
// shows 640x480 pictures with 256 colours (the ATI and Genoa banked
// adapters and the adapter interface), for the depth the whole display path
// is too slow to reach: byte 0 chooses the machine, the rest is the body
// behind the header: palette and reserved blocks, then StripRunData.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/file_access.hpp"
#include "display/adapter_interface.hpp"
#include "display/display_run.hpp"
#include "display/display_state.hpp"
#include "display/strip_decoder.hpp"
#include "display/video_mode.hpp"
#include "fixtures/fixtures.hpp"
#include "fixtures/sim_run.hpp"
#include "fuzz/fuzz_machine.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"

namespace {

using platform::sim::PcProfile;

constexpr std::array<PcProfile, 3> MACHINES{PcProfile::ATI, PcProfile::GENOA, PcProfile::HIRES};

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the entry libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    fuzzing::FileMachine machine;
    platform::sim::SimPc& pc = fuzzing::session_pc(MACHINES[data[0] % MACHINES.size()]);
    fixture::Bytes file = fixture::picture_header(0xC186, 0, 0);
    file.insert(file.end(), data + 1, data + size);
    machine.files.add_file("FILM.CAP", file);
    DisplayRun run(fixture::TEST_DISPLAY, machine.platform(), pc, " film.cap");
    run.state.source_handle = machine.files.open_file("FILM.CAP", platform::ACCESS_READ).value;
    machine.files.read_file(run.state.source_handle, run.state.record_header);
    DisplayState& display = run.display;
    display.plane_buffer.fill(0);
    display.wide_256 = true;
    if (!probe_adapter_interface(run)) {
        return 0;
    }
    // As display_record does: the test leaves the flag clear, the picture
    // sets it again for its mode switch.
    display.wide_256 = true;
    try {
        set_picture_video_mode(run);
        decode_strip_picture(run);
    } catch (const FatalFileError&) {
        // A read error ends the run; the simulated disk injects none here.
    }
    restore_text_mode(run);
    return 0;
}
