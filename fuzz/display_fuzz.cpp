// The display path over arbitrary picture data on every simulated PC: the
// first bytes choose the machine, the kind of record and its header fields,
// the rest is the record's picture data (planar or strip coded). A second
// copy of the record may follow, so later records meet what the first left.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/picture_kinds.hpp"
#include "display/display_run.hpp"
#include "fixtures/fixtures.hpp"
#include "fixtures/sim_run.hpp"
#include "fuzz/fuzz_machine.hpp"
#include "platform/sim/pc/profiles.hpp"

namespace {

constexpr std::size_t CHOICE_BYTES = 4;

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the entry libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < CHOICE_BYTES) {
        return 0;
    }
    const platform::sim::PcProfile profile =
        platform::sim::ALL_PROFILES[data[0] % platform::sim::ALL_PROFILES.size()];
    const core::PictureKind& kind = core::PICTURE_KINDS[data[1] % core::PICTURE_KINDS.size()];
    const std::size_t before_data = body_start(kind);
    const auto record_size = static_cast<std::uint32_t>(before_data + size - CHOICE_BYTES);
    fixture::Bytes record =
        fixture::picture_header(kind.signature, mode_word_of(kind), record_size);
    for (std::size_t i = 0; i < core::PALETTE_REGISTER_COUNT; ++i) {
        record[core::HEADER_PALETTE_REGISTERS + i] = static_cast<std::uint8_t>(data[2] * (i + 1));
    }
    record[core::HEADER_COLOUR_TABLE_PRESENT] = data[3] & 0x03;
    record.resize(before_data, data[2]);
    record.insert(record.end(), data + CHOICE_BYTES, data + size);
    fuzzing::FileMachine machine;
    machine.files.add_file(
        "FILM.CAP", (data[3] & 0x80) != 0 ? fixture::capture_file({record, record}) : record);
    display::DisplayRun run(fixture::TEST_DISPLAY, machine.platform(), fuzzing::session_pc(profile),
                            " film.cap");
    run_utility(run);
    return 0;
}
