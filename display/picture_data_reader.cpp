/*
 * Hands out source bytes through a shared buffer, refilling it only once it is empty. `remaining`
 * and `next` describe the unread part, so other use of the IoBuffer between reads would corrupt
 * the data still to come.
 */
#include "display/picture_data_reader.hpp"

#include <algorithm>

#include "core/file_access.hpp"
#include "display/display_run.hpp"

namespace display {

namespace {

// Refills the IoBuffer when it is used up; false at the end of the file.
bool ensure_data(DisplayRun& run) {
    PictureDataReader& reader = run.display.reader;
    if (reader.remaining > 0) {
        return true;
    }
    const std::uint16_t count =
        read_source(run, core::first_bytes(run.state.io_buffer, DATA_REFILL_BYTES));
    // `remaining` stays 0 here, so a later call tries the source again.
    if (count == 0) {
        return false;
    }
    reader.remaining = count;
    reader.next = 0;
    return true;
}

}  // namespace

void reset_data_reader(DisplayRun& run) {
    // `next` can stay stale, because the refill this forces sets it to 0.
    run.display.reader.remaining = 0;
}

bool next_data_byte_refilled(DisplayRun& run, std::uint8_t& byte) {
    // After a successful refill `remaining` is above 0, so next_data_byte does not call back here.
    return ensure_data(run) && next_data_byte(run, byte);
}

std::size_t take_data_bytes(DisplayRun& run, std::span<std::uint8_t> out) {
    PictureDataReader& reader = run.display.reader;
    const std::span<const std::uint8_t> refill(run.state.io_buffer);
    std::size_t taken = 0;
    while (taken < out.size() && ensure_data(run)) {
        // With full refills, 25000 bytes from an empty reader come as 20000, then 5000.
        const auto chunk =
            static_cast<std::uint16_t>(std::min<std::size_t>(out.size() - taken, reader.remaining));
        const std::span<const std::uint8_t> from = refill.subspan(reader.next, chunk);
        std::copy(from.begin(), from.end(), out.subspan(taken, chunk).begin());
        reader.next = static_cast<std::uint16_t>(reader.next + chunk);
        reader.remaining = static_cast<std::uint16_t>(reader.remaining - chunk);
        taken += chunk;
    }
    return taken;
}

}  // namespace display
