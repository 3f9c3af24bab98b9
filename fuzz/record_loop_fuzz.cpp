// The record loop over arbitrary sequences of records: the input is a list
// of records, each given by five bytes (a signature choice, a mode and a
// 24-bit record size), laid end to end with at most a short body each, so
// sizes of every kind point at other records, into bodies or past the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_machine.hpp"
#include "tests/support/fixtures.hpp"

namespace {

constexpr std::size_t RECORD_SPEC_BYTES = 5;
constexpr std::uint32_t MAX_STORED_BYTES = 512;

std::uint16_t signature_of(std::uint8_t choice) {
    switch (choice % 5) {
        case 0:
            return 0xC184;
        case 1:
            return 0xC185;
        case 2:
            return 0xC186;
        case 3:
            return 0x0A0A;  // reads as a PCX picture
        default:
            return choice;
    }
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the entry libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fixture::Bytes file;
    for (std::size_t at = 0; at + RECORD_SPEC_BYTES <= size; at += RECORD_SPEC_BYTES) {
        const std::uint32_t record_size =
            data[at + 2] | (data[at + 3] << 8U) | (static_cast<std::uint32_t>(data[at + 4]) << 16U);
        const std::uint32_t stored = std::clamp<std::uint32_t>(record_size, 128, MAX_STORED_BYTES);
        fixture::Bytes record =
            fixture::picture_record(signature_of(data[at]), data[at + 1], stored);
        fixture::put_dword(record, 0x7C, record_size);
        file.insert(file.end(), record.begin(), record.end());
    }
    // Whatever is left over trails the last record.
    file.insert(file.end(), data + size - size % RECORD_SPEC_BYTES, data + size);
    fuzzing::FileMachine machine;
    machine.files.add_file("FILM.CAP", file);
    machine.run(UtilityMode::TYPE_REPORT, " film.cap");
    return 0;
}
