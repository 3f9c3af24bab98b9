/*
 * Recognises capture records by signature and works out where the next one starts, refusing steps
 * that would stall or wrap.
 */
#include "core/picture_record.hpp"

namespace core {

bool PictureHeader::is_capture_record() const {
    const std::uint16_t kind = signature();
    return kind == SIGNATURE_MODE_WORD || kind == SIGNATURE_320X200X256 ||
           kind == SIGNATURE_640X480X256;
}

std::uint32_t next_record_position(std::uint32_t record_start, const PictureHeader& header) {
    return record_start + header.record_size();
}

std::optional<std::uint32_t> walk_on_position(std::uint32_t record_start,
                                              const PictureHeader& header) {
    const std::uint32_t size = header.record_size();
    // A size of exactly 128, a header without a body, still moves the walk on.
    if (size < PICTURE_HEADER_SIZE) {
        return std::nullopt;
    }
    // Added in 64 bits so the overflow shows: 0xFFFFFF80 + 0x80 gives 0x100000000, which ends the
    // walk.
    const std::uint64_t next = std::uint64_t{record_start} + size;
    if (next > UINT32_MAX) {
        return std::nullopt;
    }
    return next_record_position(record_start, header);
}

}  // namespace core
