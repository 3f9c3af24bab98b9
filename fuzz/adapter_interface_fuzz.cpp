// The adapter interface path over what the resident driver answers and
// arbitrary strip data: byte 0 says whether the entry query answers, byte 1
// the open status, byte 2 the depth, byte 3 whether a second record
// follows; the rest is the 640x480 256-colour picture data. The session's
// `hires` PC restarts its driver with those answers for every input.
#include <cstddef>
#include <cstdint>

#include "core/picture_kinds.hpp"
#include "display/display_run.hpp"
#include "fixtures/fixtures.hpp"
#include "fixtures/sim_run.hpp"
#include "fuzz/fuzz_machine.hpp"
#include "platform/sim/pc/pc_hardware.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"

namespace {

constexpr std::size_t CHOICE_BYTES = 4;

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the entry libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < CHOICE_BYTES) {
        return 0;
    }
    platform::sim::SimPc& pc = fuzzing::session_pc(
        platform::sim::PcProfile::HIRES,
        platform::sim::AdapterInterfaceHardware{
            (data[0] & 0x01) != 0, static_cast<std::uint8_t>(data[1] & 0x03), data[2]});
    const std::size_t before_data =
        body_start(*core::find_picture_kind(core::SIGNATURE_640X480X256, 0));
    fixture::Bytes record =
        fixture::picture_header(core::SIGNATURE_640X480X256, 0,
                                static_cast<std::uint32_t>(before_data + size - CHOICE_BYTES));
    record.resize(before_data, data[1]);
    record.insert(record.end(), data + CHOICE_BYTES, data + size);
    fuzzing::FileMachine machine;
    machine.files.add_file(
        "FILM.CAP", (data[3] & 0x01) != 0 ? fixture::capture_file({record, record}) : record);
    display::DisplayRun run(fixture::TEST_DISPLAY, machine.platform(), pc, " film.cap");
    run_utility(run);
    return 0;
}
