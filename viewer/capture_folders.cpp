/*
 * Chooses the folder each capture's pictures go into. A single capture uses the given folder
 * itself; several get one subfolder each, named after the capture's stem. Every stem is checked
 * against the earlier ones, and the first unusable or clashing name ends the work with an error.
 */
#include "viewer/capture_folders.hpp"

#include <string_view>

#include "platform/host/dos_names.hpp"
#include "platform/host/shown_names.hpp"

namespace viewer {

namespace {

// The file name of a capture without its extension. Captures are DOS
// names, so "\" and a drive's ":" separate as "/" does.
std::string capture_stem(std::string_view capture) {
    const std::size_t separator = capture.find_last_of("/\\:");
    std::string_view name =
        separator == std::string_view::npos ? capture : capture.substr(separator + 1);
    const std::size_t dot = name.rfind('.');
    // A leading dot is no extension: ".cap" stays whole, while "a.b.cap" gives "a.b".
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return std::string(name);
}

}  // namespace

CaptureFolders capture_folders(const std::filesystem::path& folder,
                               const std::vector<std::string>& captures) {
    CaptureFolders result;
    if (captures.size() == 1) {
        result.folders.push_back(folder);
        return result;
    }
    std::vector<std::string> stems;
    for (const std::string& capture : captures) {
        const std::string stem = capture_stem(capture);
        // "caps/" gives an empty stem and ".." gives "."; joined to the folder, such stems would
        // not name a subfolder of its own.
        if (stem.empty() || stem == "." || stem == "..") {
            result.error =
                platform::host::quoted_name(capture) + " names no file to name a folder after";
            // Folders of earlier captures are still in the result, so look at error before using
            // them.
            return result;
        }
        for (std::size_t earlier = 0; earlier < stems.size(); ++earlier) {
            // Case is ignored, so "x/PIC.CAP" and "y/pic.cap" clash.
            if (platform::host::same_ignoring_case(stems[earlier], stem)) {
                result.error = platform::host::quoted_name(captures[earlier]) + " and " +
                               platform::host::quoted_name(capture) +
                               " would both put their pictures in " +
                               platform::host::shown_name((folder / stems[earlier]).string());
                return result;
            }
        }
        stems.push_back(stem);
        result.folders.push_back(folder / stem);
    }
    return result;
}

}  // namespace viewer
