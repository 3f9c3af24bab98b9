// What the splitter keeps for one run: the output-name parser's working
// record and the "Saving Picture" line with its counter.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/message_text.hpp"
#include "core/messages.hpp"
#include "core/program_state.hpp"

namespace split {

inline constexpr std::size_t NAME_COMPONENT_BYTES = 20;

struct NameParserState {
    // Characters of the output name written so far.
    std::uint16_t output_length = 0;
    // In the current component: 0 before a dot; from the dot on, 1 plus the
    // extension characters taken.
    std::uint8_t extension_length = 0;
    // Characters taken into `component`; 0 marks an invalid or empty
    // component and, at the end, an invalid name.
    std::uint16_t component_length = 0;
    // The current component, upper-cased, with a trailing backslash when it
    // is a directory.
    std::array<char, NAME_COMPONENT_BYTES> component{};
    // The target as typed (its first 80 bytes), read while the output name
    // is written into `target_name`.
    core::FileName typed_copy{};
};

class SplitState {
  public:
    SplitState() {
        std::copy_n(core::SAVING_PICTURE_TEXT, saving_message_.size(), saving_message_.begin());
    }

    NameParserState parser;

    // The "Saving Picture" line as it stands, counter included.
    [[nodiscard]] core::MessageText saving_message() const {
        return core::MessageText::in_place(saving_message_.data());
    }
    // The two characters of the counter: a blank and "1" at first.
    [[nodiscard]] char& counter_tens() { return saving_message_[core::SAVING_COUNTER_OFFSET]; }
    [[nodiscard]] char& counter_units() { return saving_message_[core::SAVING_COUNTER_OFFSET + 1]; }

  private:
    static_assert(core::SAVING_PICTURE_TEXT[core::SAVING_COUNTER_OFFSET - 1] == ' ' &&
                      core::SAVING_PICTURE_TEXT[core::SAVING_COUNTER_OFFSET] == ' ' &&
                      core::SAVING_PICTURE_TEXT[core::SAVING_COUNTER_OFFSET + 1] == '1',
                  "the counter is the blank and the '1' after \"Saving Picture \"");

    std::array<char, sizeof(core::SAVING_PICTURE_TEXT)> saving_message_{};
};

}  // namespace split
