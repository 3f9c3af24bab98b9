// Text held back until what it belongs to is complete, in flat memory: up to
// a limit in memory, beyond it in an unnamed temporary file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class HeldText {
  public:
    // False when the text could not be held: the temporary file could not
    // be made or written (errno tells why).
    bool add(std::string_view text);
    // Writes all the text to `out` and holds none; false when a write fails.
    bool write_to(std::FILE* out);
    void clear();
    [[nodiscard]] bool empty() const { return in_memory_.empty() && !spilled_; }

  private:
    static constexpr std::size_t IN_MEMORY_LIMIT = 64U * 1024U;

    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::string in_memory_;
    std::unique_ptr<std::FILE, CloseFile> file_;
    bool spilled_ = false;
};
