// The entries of host folders, read once and kept while the folder stays as
// it was, for the search of a name in another case.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace platform::host {

// What a name has in common with every name DOS takes for it: its ASCII
// characters, the letters a to z as A to Z. The characters beyond ASCII
// are left out, for a host name and its code page 850 form differ there.
std::string ascii_key(std::string_view name);

// The entry names of a folder, each filed under its ascii_key, so that the
// names that may be one name to DOS are found together.
class ListedNames {
  public:
    void insert(const std::string& name) { entries_.emplace(ascii_key(name), name); }
    [[nodiscard]] bool contains(const std::string& name) const {
        return entries_.contains({ascii_key(name), name});
    }
    // The names filed under `key`, in byte order, each passed to `visit`
    // until it returns true; that name, or nothing.
    template <class Visit>
    std::string first_under(const std::string& key, Visit visit) const {
        for (auto entry = entries_.lower_bound({key, {}});
             entry != entries_.end() && entry->first == key; ++entry) {
            if (visit(entry->second)) {
                return entry->second;
            }
        }
        return {};
    }

  private:
    std::set<std::pair<std::string, std::string>> entries_;
};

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
// it is looked up again before it is used. A name a trusted listing lacks
// stands nowhere in the folder, in no case: once a folder is listed, a name
// in its own case is looked up only where the listing has it.
class DirectoryListings {
  public:
    // The entry names of `directory`, or nothing when it cannot be read.
    const ListedNames* names(const std::string& directory);
    // The same, but only when a listing of `directory` is kept (a name was
    // looked for there in another case before): nothing otherwise. A name
    // the listing lacks is no entry there.
    const ListedNames* kept_names(const std::string& directory);

    // Whether the listing of `directory` is kept and trusted; asked just
    // before the run makes an entry there.
    bool current(const std::string& directory);
    // The run has made `entry` in `directory`, whose listing was current
    // just before: the listing takes it and the folder's times now.
    void made(const std::string& directory, const std::string& entry);

  private:
    const ListedNames* names(const std::string& directory, bool only_kept);

    struct Listing {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        timespec changed{};
        timespec taken{};  // the clock's tick when the times were taken
        ListedNames names;

        // Whether `info` is the folder as this listing has it, and the
        // listing may be trusted now.
        [[nodiscard]] bool current(const struct stat& info) const;
    };

    std::map<std::string, Listing> listings_;
};

}  // namespace platform::host
