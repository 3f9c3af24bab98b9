#include "platform/host/directory_listings.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <utility>

namespace platform::host {

namespace {

// The coarsest granularity of file times among the file systems in use
// (FAT's two seconds).
constexpr time_t COARSEST_SECONDS = 2;

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The clock at the tick that file systems stamp changes with.
timespec clock_tick() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

// Whether a folder changed at `changed` had been still for longer than any
// file system's granularity at `taken`: every change after that gets other
// times.
bool still_since(const timespec& changed, const timespec& taken) {
    return taken.tv_sec - changed.tv_sec > COARSEST_SECONDS;
}

}  // namespace

bool DirectoryListings::Listing::current(const struct stat& info) const {
    return device == info.st_dev && inode == info.st_ino && same_time(modified, info.st_mtim) &&
           same_time(changed, info.st_ctim) &&
           (still_since(changed, taken) || same_time(taken, clock_tick()));
}

const std::set<std::string>* DirectoryListings::names(const std::string& directory) {
    const timespec taken = clock_tick();
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0) {
        listings_.erase(directory);
        return nullptr;
    }
    const auto kept = listings_.find(directory);
    if (kept != listings_.end() && kept->second.current(info)) {
        return &kept->second.names;
    }
    DIR* stream = ::opendir(directory.c_str());
    if (stream == nullptr) {
        listings_.erase(directory);
        return nullptr;
    }
    Listing listing{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim, taken, {}};
    while (const dirent* entry = ::readdir(stream)) {  // NOLINT(concurrency-mt-unsafe)
        listing.names.emplace(entry->d_name);
    }
    ::closedir(stream);
    return &(listings_[directory] = std::move(listing)).names;
}

bool DirectoryListings::current(const std::string& directory) {
    const auto kept = listings_.find(directory);
    struct stat info {};
    return kept != listings_.end() && ::stat(directory.c_str(), &info) == 0 &&
           kept->second.current(info);
}

void DirectoryListings::made(const std::string& directory, const std::string& entry) {
    const auto kept = listings_.find(directory);
    if (kept == listings_.end()) {
        return;
    }
    const timespec taken = clock_tick();
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0 || kept->second.device != info.st_dev ||
        kept->second.inode != info.st_ino) {
        listings_.erase(kept);
        return;
    }
    Listing& listing = kept->second;
    listing.modified = info.st_mtim;
    listing.changed = info.st_ctim;
    listing.taken = taken;
    listing.names.insert(entry);
}

}  // namespace platform::host
