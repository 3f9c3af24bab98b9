// The entries of host folders, read once and kept while the folder stays as
// it was, for the search of a name in another case.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <map>
#include <set>
#include <string>

namespace platform::host {

// The entry names of the directories a run has looked through for a name
// in another case. A listing is kept while its directory is the one read
// (the same device and inode) with the same modification and change times,
// so that a folder is read again only after it changed.
//
// A folder's times tell of a change only if the change gets other times
// than those the listing holds. A file system stamps a change with the
// system's clock at its tick (4 ms and more) cut down to the file system's
// own granularity (up to 2 s), unless fine-grained times were asked of the
// folder since its last change: so a change made in the same tick as the
// listing was taken may leave the times as they were. Unless the folder
// had been still for longer than the coarsest granularity when its times
// were taken, a listing is therefore trusted only within that tick of the
// clock, and read again at the first look after it.
//
// The run's own new files change their folder too: a listing that is
// trusted just before the run makes a file takes the file's name and the
// folder's times just after, so that a split into many files reads its
// folder once a tick instead of once a file. An entry another program makes
// between those two looks at the times is seen at the first look after the
// tick. A listing may still hold names that have gone; every name found in
// it is looked up again before it is used.
class DirectoryListings {
  public:
    // The entry names of `directory`, or nothing when it cannot be read.
    const std::set<std::string>* names(const std::string& directory);

    // Whether the listing of `directory` is kept and trusted; asked just
    // before the run makes an entry there.
    bool current(const std::string& directory);
    // The run has made `entry` in `directory`, whose listing was current
    // just before: the listing takes it and the folder's times now.
    void made(const std::string& directory, const std::string& entry);

  private:
    struct Listing {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        timespec changed{};
        timespec taken{};  // the clock's tick when the times were taken
        std::set<std::string> names;

        // Whether `info` is the folder as this listing has it, and the
        // listing may be trusted now.
        [[nodiscard]] bool current(const struct stat& info) const;
    };

    std::map<std::string, Listing> listings_;
};

}  // namespace platform::host
