// The record loop of the type report over arbitrary sequences of records
// (fuzz/record_sequence.hpp).
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_machine.hpp"
#include "fuzz/record_sequence.hpp"

// NOLINTNEXTLINE(readability-identifier-naming): the entry libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FileMachine machine;
    machine.files.add_file("FILM.CAP", fuzzing::record_sequence(std::span(data, size)));
    machine.run(core::UtilityMode::TYPE_REPORT, " film.cap");
    return 0;
}
