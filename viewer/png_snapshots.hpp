// The key waits of the display path, answered by writing what the screen
// shows as the next PNG file (DIR/01.png, DIR/02.png, ...) instead of
// waiting for a key. The folder is made when the first picture is written,
// so a run that shows nothing leaves nothing behind.
#pragma once

#include <filesystem>
#include <functional>

#include "platform/platform.hpp"
#include "platform/sim/pc/video_adapter.hpp"

namespace viewer {

class PngSnapshots final : public platform::Keyboard {
  public:
    using ScreenSource = std::function<platform::sim::ScreenImage()>;

    PngSnapshots(ScreenSource screen, std::filesystem::path folder, bool overwrite)
        : screen_(std::move(screen)), folder_(std::move(folder)), overwrite_(overwrite) {}

    // Writes the next file and answers with the Enter key; throws
    // platform::EndOfRun when the folder cannot be made or the file not
    // written.
    std::uint16_t read_key() override;

    [[nodiscard]] int pictures_written() const { return written_; }

  private:
    ScreenSource screen_;
    std::filesystem::path folder_;
    bool overwrite_;
    int written_ = 0;
};

}  // namespace viewer
