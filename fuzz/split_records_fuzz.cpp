// The record loop of a split over arbitrary sequences of records
// (fuzz/record_sequence.hpp), copied into numbered files in a folder that
// holds one of them already: byte 0 gives the answers to the overwrite
// prompts (bit set: yes), the rest is the record list. The split is always
// let start.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fixtures/fixtures.hpp"
#include "fuzz/fuzz_machine.hpp"
#include "fuzz/record_sequence.hpp"

// NOLINTNEXTLINE(readability-identifier-naming): the entry libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    fuzzing::FileMachine machine;
    machine.files.add_file("FILM.CAP", fuzzing::record_sequence(std::span(data + 1, size - 1)));
    machine.files.add_directory("PICS");
    machine.files.add_file("PICS\\SNIP02.PIC", fixture::Bytes(300, 0x5A));
    std::string keys = "y";
    for (int bit = 0; bit < 8; ++bit) {
        keys += (data[0] >> bit & 1) != 0 ? 'y' : 'n';
    }
    machine.console.add_keys(keys);
    machine.run(core::UtilityMode::SPLIT, " film.cap pics\\snip");
    return 0;
}
