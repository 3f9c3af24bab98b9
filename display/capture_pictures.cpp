/*
 * Walks a capture file from header to header without reading picture data, to number the pictures
 * and measure a cut-off record. Each Step holds the position of the following one, and the count,
 * the file size and the last step found are kept until open starts over. With no file open, the
 * answers are 0.
 */
#include "display/capture_pictures.hpp"

#include "core/picture_kinds.hpp"
#include "core/picture_record.hpp"

namespace {

// The records display_record shows or refers to the hardware; any other
// record ends the walk there.
bool displayable(const PictureHeader& header) {
    const PictureKind* kind = find_picture_kind(header);
    return kind != nullptr && kind->show != PictureShow::NONE;
}

}  // namespace

CapturePictures::~CapturePictures() {
    close();
}

void CapturePictures::close() {
    if (handle_) {
        files_.close_file(*handle_);
        handle_.reset();
    }
}

void CapturePictures::open(const char* source_name) {
    close();
    count_.reset();
    size_.reset();
    cursor_.reset();
    const platform::DosResult opened = files_.open_file(source_name, platform::ACCESS_READ);
    // A failed open is not reported; the empty handle makes record_at find nothing.
    if (opened.ok()) {
        handle_ = opened.value;
    }
}

std::optional<CapturePictures::Step> CapturePictures::record_at(std::uint32_t start, int number) {
    if (!handle_) {
        return std::nullopt;
    }
    HeaderBytes bytes{};
    // Seeks from the start every time, so it does not matter where an earlier read or the size
    // query left the file pointer.
    files_.move_file_pointer(*handle_, platform::SEEK_FROM_START, start);
    const platform::DosResult read = files_.read_file(*handle_, bytes);
    const PictureHeader header(bytes);
    if (!read.ok() || read.value < bytes.size() || !displayable(header)) {
        return std::nullopt;
    }
    // The end is summed in 64 bits, so a large record size cannot wrap past 4 GB.
    return Step{start, number, walk_on_position(start, header),
                std::uint64_t{start} + header.record_size()};
}

int CapturePictures::count() {
    if (!count_) {
        int counted = 0;
        for (std::optional<Step> step = first(); step; step = next(*step)) {
            counted = step->number;
        }
        count_ = counted;
    }
    return *count_;
}

// The cursor only moves forward, so an earlier position restarts the walk. With records at 0, 1000
// and 2500, asking for 1500 stops at 2500, returns 0 and drops the cursor.
int CapturePictures::number_at(std::uint32_t record_start) {
    if (!cursor_ || cursor_->start > record_start) {
        cursor_ = first();
    }
    while (cursor_ && cursor_->start < record_start) {
        cursor_ = next(*cursor_);
    }
    if (!cursor_ || cursor_->start != record_start) {
        cursor_.reset();
        return 0;
    }
    return cursor_->number;
}

std::uint32_t CapturePictures::missing_bytes(std::uint32_t record_start) {
    if (!handle_ || number_at(record_start) == 0) {
        return 0;
    }
    if (!size_) {
        size_ = files_.move_file_pointer(*handle_, platform::SEEK_FROM_END, 0);
    }
    // number_at has just left the cursor on this record. An end of 5000 in a file of 4200 bytes
    // gives 800.
    return cursor_->end > *size_ ? static_cast<std::uint32_t>(cursor_->end - *size_) : 0;
}
