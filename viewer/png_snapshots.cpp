#include "viewer/png_snapshots.hpp"

#include <cstdio>
#include <system_error>

#include "viewer/png_file.hpp"

namespace viewer {

namespace {

constexpr std::uint16_t ENTER_KEY = 0x1C0D;

}  // namespace

std::uint16_t PngSnapshots::read_key() {
    if (written_ == 0) {
        std::error_code error;
        std::filesystem::create_directories(folder_, error);
        if (error) {
            throw platform::EndOfRun{folder_.string() + ": " + error.message()};
        }
    }
    char name[16];
    std::snprintf(name, sizeof name, "%02d.png", written_ + 1);
    const std::filesystem::path path = folder_ / name;
    const std::string error = write_png(screen_(), path, overwrite_);
    if (!error.empty()) {
        throw platform::EndOfRun{path.string() + ": " + error};
    }
    ++written_;
    return ENTER_KEY;
}

}  // namespace viewer
