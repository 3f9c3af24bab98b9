#include "viewer/png_snapshots.hpp"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/host/shown_names.hpp"
#include "platform/platform.hpp"

namespace viewer {

namespace {

constexpr int LEAST_DIGITS = 2;
constexpr int PICTURES_A_THREAD = 2;
#if defined(__GLIBC__)
constexpr int KEPT_SCREEN_BYTES = 1 << 20;
constexpr int KEPT_HEAP_BYTES = 64 << 20;
#endif

}  // namespace

PngSnapshots::PngSnapshots(PictureSource pictures, const DisplaySetup& setup, PngSettings settings)
    : pictures_(std::move(pictures)), setup_(setup), settings_(std::move(settings)) {
    if (settings_.jobs > 1) {
        pool_ = std::make_unique<WorkerPool>(settings_.jobs);
#if defined(__GLIBC__)
        // Each screen is taken on this thread and freed on a worker's, up
        // to some hundred kilobytes for every thread at once: the heap
        // keeps what is freed and makes even the largest screens, rather
        // than handing the pages back to the system and faulting them in
        // afresh for the next pictures.
        mallopt(M_MMAP_THRESHOLD, KEPT_SCREEN_BYTES);
        mallopt(M_TRIM_THRESHOLD, KEPT_HEAP_BYTES);
#endif
    }
}

void PngSnapshots::write(Written& picture) const {
    // Each thread keeps one encoder for all its pictures.
    thread_local PngEncoder encoder;
    const platform::sim::ScreenReading& screen = picture.screen;
    picture.file.reset();
    if (screen.width() <= 0 || screen.height() <= 0 || screen.colour_count() == 0) {
        picture.error = "the screen shows no picture";
        return;
    }
    const std::vector<std::uint8_t>& bytes = encoder.encode(screen, picture.told, settings_.shape);
    if (bytes.empty()) {
        picture.error = "out of memory";
        return;
    }
    picture.file = std::make_unique<StagedPng>(*folder_, picture.name, bytes, settings_.overwrite);
}

void PngSnapshots::write_in_turn(Written picture, int number) {
    write(picture);
    std::unique_lock lock(turns_.mutex);
    turns_.ready.emplace(number, std::move(picture));
    turns_.turn_taken.notify_all();
    if (!turns_.naming) {
        turns_.naming = true;
        name_in_turn(lock);
        turns_.naming = false;
    }
    lock.unlock();
    turns_.turn_taken.notify_all();
}

void PngSnapshots::name_in_turn(std::unique_lock<std::mutex>& lock) {
    while (!turns_.ready.empty() && turns_.ready.begin()->first == turns_.named + 1) {
        Written& next = turns_.ready.begin()->second;
        if (turns_.failure.empty() && next.file && next.file->disk_full()) {
            // Written beside the files of the pictures after it, it found no
            // room: it is written again as on one thread, with the pictures
            // before it alone on the disk. Those after it go again too, and
            // are written again one by one in their turn.
            turns_.turn_taken.wait(lock, [&] {
                return static_cast<int>(turns_.ready.size()) == turns_.handed_on - turns_.named;
            });
            for (auto& [number, later] : turns_.ready) {
                later.file.reset();
            }
            write(next);
        } else if (turns_.failure.empty() && !next.file && next.error.empty()) {
            write(next);  // one that went again
        }
        if (turns_.failure.empty()) {
            // Named without the lock, which the display path and the other
            // threads wait for meanwhile: no other thread names, and `next`
            // stays where it is while others join the pictures waiting.
            lock.unlock();
            const std::string error = next.file ? next.file->publish() : next.error;
            lock.lock();
            if (!error.empty()) {
                turns_.failure =
                    platform::host::shown_name((folder_->path() / next.name).string()) + ": " +
                    error;
                turns_.failed = true;
            }
        }
        // Its file goes again unless it was published.
        turns_.ready.erase(turns_.ready.begin());
        ++turns_.named;
    }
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
    // A capture's only picture has nothing to go on beside it: the display
    // path's own thread writes it, and no thread is started for it.
    const bool alone = picture.count <= 1;
    const int number = ++shown_;
    std::string name = std::to_string(number);
    name.insert(0, static_cast<std::size_t>(std::max(0, digits_ - static_cast<int>(name.size()))),
                '0');
    name += ".png";
    PngProvenance told = provenance(picture, setup_);
    Written written{name, std::move(picture.screen), std::move(told), nullptr, {}};
    turns_.handed_on = number;
    if (pool_ && !alone) {
        auto job = std::make_shared<Written>(std::move(written));
        std::shared_ptr<platform::host::ReadAhead> ahead =
            settings_.read_ahead ? settings_.read_ahead() : nullptr;
        pool_->run([this, job, number, ahead = std::move(ahead)] {
            // The bytes the display path reads next go first: they are the
            // only part of this work it may come to wait for.
            if (ahead) {
                ahead->fill();
            }
            write_in_turn(std::move(*job), number);
        });
    } else {
        write_in_turn(std::move(written), number);
    }
    // The pictures on their way are at most twice as many as there are
    // threads: one for each to write and one waiting for each, so that a
    // picture slow to be written holds up neither the threads nor the
    // display path.
    const int on_their_way = PICTURES_A_THREAD * static_cast<int>(settings_.jobs);
    if (!turns_.failed && number - turns_.named <= on_their_way) {
        return platform::ENTER_KEY;
    }
    std::unique_lock lock(turns_.mutex);
    turns_.turn_taken.wait(
        lock, [&] { return !turns_.failure.empty() || number - turns_.named <= on_their_way; });
    if (!turns_.failure.empty()) {
        throw platform::EndOfRun{turns_.failure};
    }
    return platform::ENTER_KEY;
}

std::string PngSnapshots::finish() {
    std::unique_lock lock(turns_.mutex);
    turns_.turn_taken.wait(lock, [&] { return turns_.named == shown_; });
    return turns_.failure;
}

}  // namespace viewer
