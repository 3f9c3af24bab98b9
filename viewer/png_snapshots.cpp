#include "viewer/png_snapshots.hpp"

#include <algorithm>

namespace viewer {

namespace {

constexpr std::uint16_t ENTER_KEY = 0x1C0D;
constexpr int LEAST_DIGITS = 2;

}  // namespace

PngSnapshots::PngSnapshots(PictureSource pictures, const DisplaySetup& setup, PngSettings settings)
    : pictures_(std::move(pictures)), setup_(setup), settings_(std::move(settings)) {
    if (settings_.jobs > 1) {
        pool_ = std::make_unique<WorkerPool>(settings_.jobs);
    }
}

void PngSnapshots::write_in_turn(const platform::sim::ScreenImage& screen,
                                 const PngProvenance& told, int number, const std::string& name) {
    // Each thread keeps one encoder for all its pictures.
    thread_local PngEncoder encoder;
    std::string error;
    std::unique_ptr<StagedPng> staged;
    if (screen.width <= 0 || screen.height <= 0 || screen.colours.empty()) {
        error = "the screen shows no picture";
    } else {
        const std::vector<std::uint8_t>& bytes = encoder.encode(screen, told, settings_.shape);
        if (bytes.empty()) {
            error = "out of memory";
        } else {
            staged = std::make_unique<StagedPng>(*folder_, name, bytes, settings_.overwrite);
        }
    }
    std::unique_lock lock(turns_.mutex);
    turns_.turn_taken.wait(lock, [&] { return turns_.named == number - 1; });
    if (turns_.failure.empty()) {
        if (staged) {
            error = staged->publish();
        }
        if (!error.empty()) {
            turns_.failure = (folder_->path() / name).string() + ": " + error;
        }
    }
    turns_.named = number;
    lock.unlock();
    turns_.turn_taken.notify_all();
}

std::uint16_t PngSnapshots::read_key() {
    ShownPicture picture = pictures_();
    if (shown_ == 0) {
        std::string error;
        folder_ = PngFolder::open(settings_.folder, settings_.own_folder, error);
        if (!folder_) {
            throw platform::EndOfRun{error};
        }
        digits_ = std::max(LEAST_DIGITS, static_cast<int>(std::to_string(picture.count).size()));
    }
    const int number = ++shown_;
    std::string name = std::to_string(number);
    name.insert(0, static_cast<std::size_t>(std::max(0, digits_ - static_cast<int>(name.size()))),
                '0');
    name += ".png";
    const PngProvenance told = provenance(picture, setup_);
    if (pool_) {
        pool_->run([this, screen = std::move(picture.screen), told, number, name] {
            write_in_turn(screen, told, number, name);
        });
    } else {
        write_in_turn(picture.screen, told, number, name);
    }
    // The pictures on their way are at most as many as there are threads.
    std::unique_lock lock(turns_.mutex);
    turns_.turn_taken.wait(lock, [&] {
        return !turns_.failure.empty() || number - turns_.named <= static_cast<int>(settings_.jobs);
    });
    if (!turns_.failure.empty()) {
        throw platform::EndOfRun{turns_.failure};
    }
    return ENTER_KEY;
}

std::string PngSnapshots::finish() {
    std::unique_lock lock(turns_.mutex);
    turns_.turn_taken.wait(lock, [&] { return turns_.named == shown_; });
    return turns_.failure;
}

}  // namespace viewer
