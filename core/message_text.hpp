// Console text as the programs store it: bytes up to the terminator 0xF4,
// with no length field. CR and LF inside a text are its line breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace core {

inline constexpr std::uint8_t MESSAGE_END = 0xF4;

class MessageText {
  public:
    // A text from the constant catalogue; the literal must end in "\xF4".
    template <std::size_t N>
    consteval MessageText(const char (&text)[N])  // NOLINT(google-explicit-constructor)
        : bytes_(text) {
        static_assert(N >= 2, "a message needs at least its terminator");
        if (static_cast<std::uint8_t>(text[N - 2]) != MESSAGE_END) {
            throw "a message must end with the terminator 0xF4";
        }
        for (std::size_t i = 0; i + 2 < N; ++i) {
            if (static_cast<std::uint8_t>(text[i]) == MESSAGE_END) {
                throw "0xF4 never occurs inside a message";
            }
        }
    }

    // A text that lives in the run's own data, such as a file name that has
    // been given a terminator for the time of printing.
    static MessageText in_place(const char* bytes) { return MessageText(bytes, 0); }

    [[nodiscard]] const char* bytes() const { return bytes_; }
    // The bytes before the terminator.
    [[nodiscard]] std::string_view text() const {
        std::size_t length = 0;
        while (static_cast<std::uint8_t>(bytes_[length]) != MESSAGE_END) {
            ++length;
        }
        return {bytes_, length};
    }

  private:
    MessageText(const char* bytes, int /*in_place*/) : bytes_(bytes) {}

    const char* bytes_;
};

}  // namespace core
