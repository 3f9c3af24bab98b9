// A file without a name, for what a run keeps on disk instead of in memory.
// It is made nameless (O_TMPFILE), so it is never seen in its folder and
// nothing of it is left behind, whatever ends the program.
#pragma once

#include <sys/uio.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace viewer {

class ScratchFile {
  public:
    // A new file in the first of `folders` whose file system can hold one;
    // null, with `error` naming the last folder tried and why, when none
    // can.
    static std::unique_ptr<ScratchFile> make(const std::vector<std::filesystem::path>& folders,
                                             std::string& error);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Writes `bytes` after those before; false, with error() saying why,
    // when they cannot all be written.
    bool append(std::span<const std::uint8_t> bytes);
    // Reads `lines` runs of `line_bytes` bytes, one after the other from
    // `offset`, to `first`, `first + stride`, `first + 2 * stride`...;
    // false, with error() saying why, when they cannot all be read.
    bool read_lines(std::uint64_t offset, std::size_t line_bytes, int lines, std::uint8_t* first,
                    std::size_t stride);

    // The folder it is in, as given ("." for the current one).
    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
    // The system's reason for what failed last ("No space left on device").
    [[nodiscard]] const std::string& error() const { return error_; }

  private:
    ScratchFile(int descriptor, std::filesystem::path folder)
        : descriptor_(descriptor), folder_(std::move(folder)) {}

    int descriptor_;
    std::filesystem::path folder_;
    std::vector<iovec> pieces_;  // of a read
    std::string error_;
};

}  // namespace viewer
