// The picture library's C interface over arbitrary file bytes: the whole
// input is the file, as a desktop's image loader hands it over, and its
// size chooses the hardware and the pixel shape, so that every seed is a
// file that opens as it is. Each record shown must be whole: its pixels
// index its palette.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vistaloom/vistaloom.h"

namespace {

constexpr std::size_t HARDWARE_COUNT = 6;
// More records add time, not paths.
constexpr std::size_t MOST_RECORDS = 6;

void check_screen(const VlScreen& screen) {
    if (screen.width == 0 || screen.height == 0 ||
        (screen.colour_count != 16 && screen.colour_count != 256)) {
        std::abort();
    }
    for (std::size_t i = 0; i < std::size_t{screen.width} * screen.height; ++i) {
        if (screen.pixels[i] >= screen.colour_count) {
            std::abort();
        }
    }
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the entry libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto hardware = static_cast<VlHardware>(size % HARDWARE_COUNT);
    const unsigned flags = (size / HARDWARE_COUNT) % 2 == 0 ? 0U : unsigned{VL_SQUARE_PIXELS};
    VlError error{};
    VlFile* file = nullptr;
    if (vl_open_memory(data, size, &file, &error) != VL_OK) {
        if (error.text[0] == '\0' || file != nullptr) {
            std::abort();
        }
        return 0;
    }
    const std::size_t count = vl_record_count(file);
    if (count == 0) {
        std::abort();
    }
    for (std::size_t record = 0; record < count && record < MOST_RECORDS; ++record) {
        VlScreen* screen = nullptr;
        const VlStatus status = vl_screen_get(file, record, hardware, flags, &screen, &error);
        if (status == VL_OK) {
            check_screen(*screen);
        } else if (status != VL_ERROR_NOT_SHOWN || error.text[0] == '\0') {
            std::abort();
        }
        vl_screen_free(screen);
    }
    vl_close(file);
    return 0;
}
