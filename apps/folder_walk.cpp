/*
 * Walks folders depth first by mutual recursion: entry examines one path and reports it, and
 * folder lists a directory, sorts its names and calls entry again for each. A failure on one path
 * becomes an UNREADABLE report, and the walk carries on with the next. The chain of open folders
 * in the Walk object is what ends a recursion through links. A folder's stream is closed before
 * its entries are visited, so a deep tree does not use up descriptors.
 */
#include "apps/folder_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Device and inode together identify a folder whatever path leads to it; inode numbers alone
// repeat across file systems.
struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};

class Walk {
  public:
    Walk(const WalkRules& rules, const WalkVisitor& visit) : rules_(rules), visit_(visit) {}

    // One entry: stat'ed (following a link only where the rules say so),
    // reported, and entered when it is a folder.
    void entry(const std::string& path, int depth, bool follow) {
        struct stat info {};
        const int status = follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
        if (status != 0) {
            visit_({path, WalkEntry::Kind::UNREADABLE, depth, errno});
            return;
        }
        if (S_ISLNK(info.st_mode)) {
            visit_({path, WalkEntry::Kind::LINK, depth, 0});
        } else if (S_ISREG(info.st_mode)) {
            visit_({path, WalkEntry::Kind::REGULAR, depth, 0});
        } else if (S_ISDIR(info.st_mode)) {
            folder(path, depth, {info.st_dev, info.st_ino});
        } else {
            visit_({path, WalkEntry::Kind::SPECIAL, depth, 0});
        }
    }

  private:
    void folder(const std::string& path, int depth, FolderId id) {
        // The search covers the folders above this one and no others. With a/b linking back to a,
        // the second a is refused, but a folder reached by two separate branches is walked twice.
        if (std::find(open_folders_.begin(), open_folders_.end(), id) != open_folders_.end()) {
            visit_({path, WalkEntry::Kind::UNREADABLE, depth, ELOOP});
            return;
        }
        std::vector<std::string> names;
        // Listing comes before the FOLDER report, so a folder that fails halfway is reported once,
        // as UNREADABLE, and the names already read are dropped.
        if (const int error = list(path, names); error != 0) {
            visit_({path, WalkEntry::Kind::UNREADABLE, depth, error});
            return;
        }
        visit_({path, WalkEntry::Kind::FOLDER, depth, 0});
        std::sort(names.begin(), names.end());
        open_folders_.push_back(id);
        // A path that ends in a slash gets no second one: "/" and "etc" give "/etc".
        const std::string prefix = path.ends_with('/') ? path : path + '/';
        for (const std::string& name : names) {
            entry(prefix + name, depth + 1, rules_.follow_links);
        }
        open_folders_.pop_back();
    }

    // The names in a folder, without "." and ".."; errno when it cannot be
    // listed, 0 otherwise.
    int list(const std::string& path, std::vector<std::string>& names) const {
        const int flags =
            O_RDONLY | O_DIRECTORY | O_CLOEXEC | (rules_.follow_links ? 0 : O_NOFOLLOW);
        const int descriptor = ::open(path.c_str(), flags);
        if (descriptor < 0) {
            return errno;
        }
        // On success the stream owns the descriptor and closedir closes it. On failure it is still
        // ours to close, and errno is saved first because close may change it.
        DIR* folder = ::fdopendir(descriptor);
        if (folder == nullptr) {
            const int error = errno;
            ::close(descriptor);
            return error;
        }
        int error = 0;
        for (;;) {
            // readdir returns null both at the end and on an error, and leaves errno alone at the
            // end, so clearing it before the call tells the two apart.
            errno = 0;
            const dirent* found = ::readdir(folder);  // NOLINT(concurrency-mt-unsafe): own stream
            if (found == nullptr) {
                error = errno;
                break;
            }
            if (std::strcmp(found->d_name, ".") != 0 && std::strcmp(found->d_name, "..") != 0) {
                names.emplace_back(found->d_name);
            }
        }
        ::closedir(folder);
        return error;
    }

    const WalkRules& rules_;
    const WalkVisitor& visit_;
    // The folders being walked, from the top down, so that a followed link
    // cannot lead the walk round in a circle.
    std::vector<FolderId> open_folders_;
};

}  // namespace

void walk_folders(const std::vector<std::string>& names, const WalkRules& rules,
                  const WalkVisitor& visit) {
    Walk walk(rules, visit);
    for (const std::string& name : names) {
        walk.entry(name, 0, true);
    }
}
