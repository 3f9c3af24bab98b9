// Code page 850 inside, UTF-8 outside: the programs keep names and texts in
// the code page of the DOS machines the files come from, and the host speaks
// UTF-8 when its locale says so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::host {

// The byte that stands for a character code page 850 does not have. It is
// not a valid DOS name character, and no host name is opened by it.
inline constexpr char UNMAPPABLE = 0x7F;

// True when the character set of the user's locale (setlocale and
// nl_langinfo(CODESET)) is UTF-8.
bool locale_is_utf8();

// Appends the UTF-8 form of one code page 850 byte.
void append_cp850_as_utf8(std::uint8_t byte, std::string& out);
// The whole text as UTF-8.
std::string cp850_to_utf8(std::string_view text);
// UTF-8 text in code page 850; characters it lacks become UNMAPPABLE, and
// bytes that are not UTF-8 stay as they are.
std::string utf8_to_cp850(std::string_view text);

// The character set of the host's side of names, the command line and the
// console: UTF-8, or code page 850 as it stands. The two differ only outside
// ASCII, so the locale is asked the first time such a character crosses;
// loading a locale's data from disk is most of what a short run costs, and a
// run in ASCII never needs it.
class HostCharset {
  public:
    // The locale's character set, found out when first needed.
    HostCharset() = default;
    // A set one, for runs that know it.
    explicit HostCharset(bool utf8) : utf8_(utf8) {}

    [[nodiscard]] bool utf8() const;
    // Host text in code page 850.
    [[nodiscard]] std::string to_cp850(std::string_view host_text) const;
    // Code page 850 text as the host writes it.
    [[nodiscard]] std::string to_host(std::string_view cp850_text) const;

  private:
    mutable std::optional<bool> utf8_;
};

}  // namespace platform::host
