// The planar decoder alone over arbitrary record bodies, for the depth the
// whole display path is too slow to reach: byte 0 chooses the kind of
// picture (640x200, 640x350, 640x480 with 16 colours, 320x200 with 256),
// the rest is the body behind the header: palette and reserved blocks,
// then PlaneRunData, decoded into the PlaneBuffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/file_access.hpp"
#include "core/picture_kinds.hpp"
#include "display/display_run.hpp"
#include "display/display_state.hpp"
#include "display/plane_decoder.hpp"
#include "fixtures/fixtures.hpp"
#include "fixtures/sim_run.hpp"
#include "fuzz/fuzz_machine.hpp"
#include "platform/sim/pc/profiles.hpp"

namespace {

// The kinds the planar decoder decodes, in the order of the table.
const std::vector<const core::PictureKind*>& planar_kinds() {
    static const std::vector<const core::PictureKind*> kinds = [] {
        std::vector<const core::PictureKind*> found;
        for (const core::PictureKind& kind : core::PICTURE_KINDS) {
            if (kind.show == core::PictureShow::PLANES ||
                kind.show == core::PictureShow::COPY_256) {
                found.push_back(&kind);
            }
        }
        return found;
    }();
    return kinds;
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the entry libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // The decoder reaches the PC only for the colour registers of a
    // 256-colour picture.
    fuzzing::FileMachine machine;
    fixture::Bytes file(128, 0);
    file.insert(file.end(), data + 1, data + size);
    machine.files.add_file("FILM.CAP", file);
    display::DisplayRun run(fixture::TEST_DISPLAY, machine.platform(),
                            fuzzing::session_pc(platform::sim::PcProfile::VGA), " film.cap");
    run.state.source_handle = machine.files.open_file("FILM.CAP", platform::ACCESS_READ).value;
    machine.files.read_file(run.state.source_handle, run.state.record_header);
    run.display.display_kind = planar_kinds()[data[0] % planar_kinds().size()]->number;
    run.display.plane_buffer.fill(0);
    try {
        decode_planar_picture(run);
    } catch (const core::FatalFileError&) {
        // A read error ends the run; the simulated disk injects none here.
    }
    return 0;
}
