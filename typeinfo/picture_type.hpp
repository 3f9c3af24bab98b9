// The type report: recognises a picture file by the signatures in its first
// 128 bytes and prints one line with its format, resolution and colours.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/message_text.hpp"

class UtilityRun;

inline constexpr std::uint16_t HALVEX_PICTURE_TAG = 0x0200;
inline constexpr std::size_t HALVEX_DIRECTORY_OFFSET = 0xA0;
inline constexpr std::size_t HALVEX_DIRECTORY_BYTES = 640;
inline constexpr std::size_t HALVEX_ENTRY_BYTES = 32;
inline constexpr std::size_t HALVEX_DESCRIPTOR_BYTES = 18;

// The record routine of the type report. Sets `more_records` only for a
// capture record it recognised.
void report_picture_type(UtilityRun& run);

// Report state, set afresh for every record.
class TypeReport {
  public:
    // For (320, 200), (640, 200), (640, 350) and (640, 480) takes that
    // resolution text and gives true; any other pair changes nothing.
    bool match_resolution(std::uint16_t width, std::uint16_t height);
    // Resolution text, a blank and the colour text of bits x planes (low 16
    // bits of the product).
    void compose_mode_text(std::uint16_t bits, std::uint16_t planes);
    // The first of `directory_count` entries (never more than the directory
    // read holds) whose tag is `tag`.
    [[nodiscard]] std::optional<std::size_t> find_directory_entry(
        std::span<const std::uint8_t> directory, std::uint16_t tag) const;

    [[nodiscard]] MessageText resolution_text() const { return resolution_text_; }
    [[nodiscard]] MessageText mode_text() const { return MessageText::in_place(mode_text_.data()); }
    void set_directory_count(std::uint16_t count) { directory_count_ = count; }

  private:
    static constexpr std::size_t RESOLUTION_TEXT_MAX = 40;
    static constexpr std::size_t COLOUR_TEXT_MAX = 30;

    MessageText resolution_text_{"640x480\xF4"};
    std::uint16_t directory_count_ = 0;
    std::array<char, RESOLUTION_TEXT_MAX + 1 + COLOUR_TEXT_MAX> mode_text_{};
};
