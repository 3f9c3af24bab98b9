#include "platform/host/dos_names.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/code_page.hpp"
#include "platform/platform.hpp"

namespace platform::host {

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

char fold_case(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

std::string join(const std::string& directory, const std::string& entry) {
    if (directory == ".") {
        return entry;
    }
    if (directory == "/") {
        return "/" + entry;
    }
    return directory + "/" + entry;
}

bool is_directory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An entry of that name, a symbolic link too, whether it leads anywhere or
// not: a name taken by a link is taken.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// An entry name of a host folder as the programs would hold it.
std::string dos_form(const std::string& entry, const HostCharset& charset) {
    return charset.to_cp850(entry);
}

// The entry of `directory` whose name, as the programs hold it, is
// `component` but for case: entries in another case, and entries whose
// names are not UTF-8 (their bytes stand as they are in the component). Of
// several, the first in byte order, so the same name always finds the same
// file.
std::string find_ignoring_case(const std::string& directory, const std::string& component,
                               const HostCharset& charset, bool want_directory,
                               DirectoryListings& listings) {
    const std::set<std::string>* names = listings.names(directory);
    if (names == nullptr) {
        return {};
    }
    std::string found;
    for (const std::string& name : *names) {
        if ((!found.empty() && name >= found) ||
            !same_ignoring_case(dos_form(name, charset), component)) {
            continue;
        }
        const std::string path = join(directory, name);
        if (want_directory ? is_directory(path) : exists(path)) {
            found = name;
        }
    }
    return found;
}

}  // namespace

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold_case(a[i]) != fold_case(b[i])) {
            return false;
        }
    }
    return true;
}

std::uint8_t dos_error_from_errno(int error_number) {
    switch (error_number) {
        case ENOENT:
            return DOS_FILE_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return DOS_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE:
            return DOS_TOO_MANY_OPEN_FILES;
        default:
            return DOS_ACCESS_DENIED;
    }
}

namespace {

// The components of a DOS name from `at` on, between its separators.
std::vector<std::string> dos_components(std::string_view dos_name, std::size_t at) {
    std::vector<std::string> components;
    for (;;) {
        std::size_t end = at;
        while (end < dos_name.size() && !is_separator(dos_name[end])) {
            ++end;
        }
        components.emplace_back(dos_name.substr(at, end - at));
        if (end == dos_name.size()) {
            return components;
        }
        at = end + 1;
    }
}

// The host folder the leading components of a name lead to from
// `directory`, each by its own name or one differing in case; nothing when
// one leads nowhere.
std::optional<std::string> find_folder(std::string directory, std::span<const std::string> folders,
                                       const HostCharset& charset, DirectoryListings& listings) {
    for (const std::string& component : folders) {
        // Components stay as the programs hold them; each becomes a host
        // name when it is looked up.
        const std::string exact = join(directory, charset.to_host(component));
        if (is_directory(exact)) {
            directory = exact;
            continue;
        }
        const std::string other = find_ignoring_case(directory, component, charset, true, listings);
        if (other.empty()) {
            return std::nullopt;
        }
        directory = join(directory, other);
    }
    // Each component found was a folder; with none, the starting folder
    // must be one.
    if (folders.empty() && !is_directory(directory)) {
        return std::nullopt;
    }
    return directory;
}

// The file `last` in the host folder `directory`.
HostPath find_file(const std::string& directory, const std::string& last,
                   const HostCharset& charset, NameUse use, DirectoryListings& listings) {
    const std::string own = charset.to_host(last);
    const std::string exact = join(directory, own);
    if (exists(exact)) {
        return {exact, 0, directory, own};
    }
    const std::string other = find_ignoring_case(directory, last, charset, false, listings);
    if (!other.empty()) {
        return {join(directory, other), 0, directory, other};
    }
    return {exact, use == NameUse::CREATE ? std::uint8_t{0} : DOS_FILE_NOT_FOUND, directory, own};
}

}  // namespace

HostPath resolve_dos_name(const char* name, const HostCharset& charset, NameUse use,
                          DirectoryListings& listings, const std::string& folder) {
    const std::string_view dos_name(name);
    if (dos_name.empty() || dos_name.find(UNMAPPABLE) != std::string_view::npos) {
        return {{}, DOS_FILE_NOT_FOUND};
    }
    if (dos_name.size() >= 2 && dos_name[1] == ':') {
        return {{}, DOS_PATH_NOT_FOUND};
    }
    const bool from_root = is_separator(dos_name.front());
    const std::vector<std::string> components = dos_components(dos_name, from_root ? 1 : 0);
    if (std::any_of(components.begin(), components.end(),
                    [](const std::string& c) { return c.empty(); })) {
        return {{}, DOS_PATH_NOT_FOUND};
    }
    const std::optional<std::string> directory =
        find_folder(from_root ? "/" : folder, std::span(components).first(components.size() - 1),
                    charset, listings);
    if (!directory) {
        return {{}, DOS_PATH_NOT_FOUND};
    }
    return find_file(*directory, components.back(), charset, use, listings);
}

}  // namespace platform::host
