#include "viewer/png_snapshots.hpp"
#include "platform/host/shown_names.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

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

bool PngSnapshots::write_oldest() {
    Pending oldest = std::move(pending_.front());
    pending_.pop_front();
    const std::vector<std::uint8_t> bytes = oldest.bytes.get();
    const std::string error = !oldest.shows_picture ? "the screen shows no picture"
                              : bytes.empty()       ? "out of memory"
                                              : save_png(bytes, oldest.path, settings_.overwrite);
    if (!error.empty()) {
        failure_ = platform::host::shown_name(oldest.path.string()) + ": " + error;
        return false;
    }
    return true;
}

std::uint16_t PngSnapshots::read_key() {
    ShownPicture picture = pictures_();
    if (shown_ == 0) {
        std::error_code error;
        std::filesystem::create_directories(settings_.folder, error);
        if (error) {
            throw platform::EndOfRun{platform::host::shown_name(settings_.folder.string()) + ": " +
                                     error.message()};
        }
        digits_ = std::max(LEAST_DIGITS, static_cast<int>(std::to_string(picture.count).size()));
    }
    ++shown_;
    std::string name = std::to_string(shown_);
    name.insert(0, static_cast<std::size_t>(std::max(0, digits_ - static_cast<int>(name.size()))),
                '0');
    const bool shows_picture =
        picture.screen.width > 0 && picture.screen.height > 0 && !picture.screen.colours.empty();
    const PngProvenance told = provenance(picture, setup_);
    auto job = std::make_shared<std::packaged_task<std::vector<std::uint8_t>()>>(
        [screen = std::move(picture.screen), told, shape = settings_.shape] {
            return encode_png(screen, told, shape);
        });
    pending_.push_back({settings_.folder / (name + ".png"), shows_picture, job->get_future()});
    if (pool_) {
        pool_->run([job] { (*job)(); });
    } else {
        (*job)();
    }
    // Files are written in order as soon as they are ready; the pictures on
    // their way are at most as many as there are threads.
    while (!pending_.empty() && (pending_.size() > settings_.jobs ||
                                 pending_.front().bytes.wait_for(std::chrono::seconds(0)) ==
                                     std::future_status::ready)) {
        if (!write_oldest()) {
            throw platform::EndOfRun{failure_};
        }
    }
    return ENTER_KEY;
}

std::string PngSnapshots::finish() {
    while (failure_.empty() && !pending_.empty()) {
        write_oldest();
    }
    return failure_;
}

}  // namespace viewer
