// The output name validation over arbitrary typed targets: the input is the
// target as the command tail holds it (any bytes but the blank, which ends
// it), checked against a disk with a source file and a few directories; the
// run stops at the continue prompt.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fixtures/fixtures.hpp"
#include "fuzz/fuzz_machine.hpp"

// NOLINTNEXTLINE(readability-identifier-naming): the entry libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string target(reinterpret_cast<const char*>(data), size);
    std::replace(target.begin(), target.end(), ' ', '_');
    fuzzing::FileMachine machine;
    machine.files.add_directory("PICS");
    machine.files.add_directory("PICS\\OLD");
    machine.files.add_file("FILM.CAP", fixture::picture_record(0xC184, 3, 200));
    machine.files.add_file("PICS\\HOLIDA01.PIC", fixture::picture_record(0xC184, 3, 200));
    machine.console.add_keys("n");
    machine.run(core::UtilityMode::SPLIT, " film.cap " + target);
    return 0;
}
