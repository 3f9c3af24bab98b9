// The type report: recognises a picture file by the signatures in its first
// 128 bytes and prints one line with its format, resolution and colours.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/message_text.hpp"
#include "typeinfo/found_picture.hpp"

class UtilityRun;

inline constexpr std::uint16_t HALVEX_PICTURE_TAG = 0x0200;
inline constexpr std::size_t HALVEX_DIRECTORY_OFFSET = 0xA0;
inline constexpr std::size_t HALVEX_DIRECTORY_BYTES = 640;
inline constexpr std::size_t HALVEX_ENTRY_BYTES = 32;
inline constexpr std::size_t HALVEX_DESCRIPTOR_BYTES = 18;

// The record routine of the type report: what it found in the record, as it
// printed it (nothing for a record of no format it knows, with the refusal
// printed for the first one). Sets `more_records` only for a capture record
// it recognised.
std::optional<FoundPicture> report_picture_type(UtilityRun& run);

// Report state, set afresh for every record.
class TypeReport {
  public:
    // For (320, 200), (640, 200), (640, 350) and (640, 480) takes that
    // resolution text and gives true; any other pair changes nothing.
    bool match_resolution(std::uint16_t width, std::uint16_t height);
    // The mode text from the resolution text and the colour text of bits x
    // planes (low 16 bits of the product).
    [[nodiscard]] FoundMode mode_of(std::uint16_t bits, std::uint16_t planes) const;
    // The first of `directory_count` entries (never more than the directory
    // read holds) whose tag is `tag`.
    [[nodiscard]] std::optional<std::size_t> find_directory_entry(
        std::span<const std::uint8_t> directory, std::uint16_t tag) const;

    [[nodiscard]] MessageText resolution_text() const { return resolution_text_; }
    void set_directory_count(std::uint16_t count) { directory_count_ = count; }

  private:
    MessageText resolution_text_{"640x480\xF4"};
    std::uint16_t directory_count_ = 0;
};
