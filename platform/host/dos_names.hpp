// DOS names on a host file system: the one place where a name the programs
// hold becomes a host path, and where host errors become DOS error codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/code_page.hpp"
#include "platform/host/directory_listings.hpp"

namespace platform::host {

// errno of a failed host call as the DOS error code of the same failure.
std::uint8_t dos_error_from_errno(int error_number);

// Whether two names are one name to DOS, which folds the case of the
// letters A to Z only.
bool same_ignoring_case(std::string_view a, std::string_view b);

enum class NameUse : std::uint8_t { OPEN, CREATE };

// Where a DOS name leads on the host. A name to open that names no file in
// a folder that exists (DOS_FILE_NOT_FOUND) still gives the path, the
// folder and the name that a file made under it would have.
struct HostPath {
    std::string path;
    std::uint8_t error = 0;  // DOS code when the name leads nowhere
    std::string folder;      // the host folder the last name stands in
    std::string entry;       // that name in the folder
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
