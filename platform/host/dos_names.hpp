// DOS names on a host file system: the one place where a name the programs
// hold becomes a host path, and where host errors become DOS error codes.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/code_page.hpp"

namespace platform::host {

// errno of a failed host call as the DOS error code of the same failure.
std::uint8_t dos_error_from_errno(int error_number);

// Whether two names are one name to DOS, which folds the case of the
// letters A to Z only.
bool same_ignoring_case(std::string_view a, std::string_view b);

enum class NameUse : std::uint8_t { OPEN, CREATE };

// The entries of the directories a run has looked through for a name in
// another case, kept while a directory stays as it was (the same inode and
// the same modification and change times), so that a split into many files
// reads a folder again only after it changed, not for every name.
class DirectoryListings {
  public:
    // The entry names of `directory`, or nothing when it cannot be read.
    const std::vector<std::string>* names(const std::string& directory);

  private:
    struct Listing {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        timespec changed{};
        std::vector<std::string> names;
    };
    std::map<std::string, Listing> listings_;
};

struct HostPath {
    std::string path;
    std::uint8_t error = 0;  // DOS code when the name leads nowhere
};

// "\" and "/" both separate components; a leading separator starts at the
// host root.
// `folder` is where a name without a root starts (the working directory,
// or the folder a host path gave for the output files). A drive letter
// names a drive the host does not have. DOS is case-blind:
// each existing component matches case-insensitively when there is no exact
// match. A name to create that matches nothing keeps its own spelling.
// `charset` says how the code page 850 name is written on the host.
HostPath resolve_dos_name(const char* name, const HostCharset& charset, NameUse use,
                          DirectoryListings& listings, const std::string& folder = ".");

}  // namespace platform::host
