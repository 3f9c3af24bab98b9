// The pictures of the capture file a display run walks: how many the walk
// comes to, and which of them starts at a given position. Read from the
// record headers alone, with the record loop's own rules, so that a window
// title or a file name can say "2 of 5" before the last picture is decoded.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.hpp"

class CapturePictures {
  public:
    // Reads the capture through `files`, a DOS file service of its own, so
    // that the run's handle and file position stay untouched.
    explicit CapturePictures(platform::DosFiles& files) : files_(files) {}
    ~CapturePictures();
    CapturePictures(const CapturePictures&) = delete;
    CapturePictures& operator=(const CapturePictures&) = delete;

    // Starts over on the capture named `source_name` (a DOS name, as the
    // run holds it).
    void open(const char* source_name);
    // Records the display path comes to: capture records of a kind it knows,
    // up to the end of the file or the first record that ends its walk.
    int count();
    // The place, from 1, of the record that starts at `record_start`; 0
    // when the walk does not come to such a record.
    int number_at(std::uint32_t record_start);
    // Bytes of the record at `record_start` that lie past the end of the
    // capture: 0 unless the capture ends before the record does.
    std::uint32_t missing_bytes(std::uint32_t record_start);

  private:
    struct Step {
        std::uint32_t start = 0;
        int number = 0;
        std::optional<std::uint32_t> following;  // where the walk goes on
        std::uint64_t end = 0;                   // where the record says it ends
    };
    // The record at `start` when the display path would take it there.
    std::optional<Step> record_at(std::uint32_t start, int number);
    std::optional<Step> first() { return record_at(0, 1); }
    std::optional<Step> next(const Step& at) {
        return at.following ? record_at(*at.following, at.number + 1) : std::nullopt;
    }
    void close();

    platform::DosFiles& files_;
    std::optional<std::uint16_t> handle_;
    std::optional<int> count_;
    std::optional<std::uint64_t> size_;  // of the capture
    std::optional<Step> cursor_;         // the last record number_at found
};
