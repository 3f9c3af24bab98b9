// The type report over arbitrary file bytes: the first 128 bytes and
// whatever a Halvex directory or descriptor offset points at.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.hpp"

// NOLINTNEXTLINE(readability-identifier-naming): the entry libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FileMachine machine;
    machine.files.add_file("PICTURE", {data, data + size});
    machine.run(core::UtilityMode::TYPE_REPORT, " picture");
    return 0;
}
