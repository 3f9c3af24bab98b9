// The walk through folders that `imgkind -r` reports on: every entry under
// the names given, depth first, each folder's entries in the byte order of
// their names (the same order whatever the locale), a folder before what it
// holds. Symbolic links met on the way are reported, not followed, unless
// the walk is told to follow them; a name given to the walk itself is
// always followed, as the user typed it. An entry that cannot be read is
// reported and the walk goes on. Memory holds the names of one folder per
// level, never the whole tree.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct WalkEntry {
    enum class Kind {
        REGULAR,     // a regular file, to be read
        FOLDER,      // entered next: its entries follow, one level deeper
        LINK,        // a symbolic link, not followed
        SPECIAL,     // a device, FIFO or socket: not read
        UNREADABLE,  // cannot be examined or listed; `error` says why
    };
    // The name given to the walk, then the names of the folders below it,
    // joined by '/'.
    std::string path;
    Kind kind = Kind::REGULAR;
    // 0 for a name given to the walk, 1 for the entries of a folder given
    // to it, and so on.
    int depth = 0;
    // errno of what failed, for an UNREADABLE entry; ELOOP for a folder
    // that a followed link leads back into.
    int error = 0;
};

struct WalkRules {
    bool follow_links = false;
};

using WalkVisitor = std::function<void(const WalkEntry& entry)>;

// Walks each of `names` in turn, handing every entry to `visit` as it is
// reached.
void walk_folders(const std::vector<std::string>& names, const WalkRules& rules,
                  const WalkVisitor& visit);
