// The display mode over arbitrary picture data: byte 0 chooses the kind of
// the first record (and byte 1 the kind of a second one behind it), the
// rest is that record's picture data, so the decoder meets every packet,
// short data that runs on into the next record, and the end of the file.
#include <cstddef>
#include <cstdint>

#include "core/utility_run.hpp"
#include "platform/sim/memory_files.hpp"
#include "platform/sim/pc/fitted_adapters.hpp"
#include "platform/sim/pc/sim_pc.hpp"
#include "platform/sim/scripted_console.hpp"
#include "tests/support/picture_encoder.hpp"
#include "tests/support/sim_run.hpp"

namespace {

constexpr std::size_t CHOICE_BYTES = 2;

fixture::Bytes record_of(std::uint8_t choice, const fixture::Bytes& data) {
    fixture::PlanarRecordFields fields;
    fields.colour_table_present = (choice & 0x08) != 0 ? 1 : 0;
    switch (choice % 5) {
        case 0:
            fields.mode = 1;
            break;
        case 1:
            fields.mode = 3;
            break;
        case 2:
            fields.mode = 7;
            break;
        case 3:
            return fixture::record_320x200x256(fixture::Bytes(768, choice), data);
        default:
            return fixture::picture_record(0xC184, choice, 200);  // refused
    }
    return fixture::planar_record(fields, data);
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the entry libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < CHOICE_BYTES) {
        return 0;
    }
    // One VGA for the session: every run ends in text mode, and a mode set
    // clears what a picture left.
    static platform::sim::SimPc pc(platform::sim::describe(platform::sim::PcProfile::VGA),
                                   platform::sim::fitted_adapter(platform::sim::PcProfile::VGA));
    pc.log().clear();
    const fixture::Bytes picture_data(data + CHOICE_BYTES, data + size);
    platform::sim::MemoryFiles files;
    platform::sim::ScriptedConsole console;
    files.add_file("FILM.CAP", fixture::concat({record_of(data[0], picture_data),
                                                record_of(data[1], fixture::Bytes(64, 0x81))}));
    UtilityRun run(fixture::test_deliverable(UtilityMode::DISPLAY), {files, console, console, pc},
                   " film.cap");
    run_utility(run);
    return 0;
}
