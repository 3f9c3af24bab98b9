// Where reelview --png DIR puts the pictures of each capture: in DIR itself
// for one capture, in a folder of DIR named after each capture's file for
// several (A.CAP into DIR/A), so that no capture's pictures overwrite
// another's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace viewer {

struct CaptureFolders {
    std::vector<std::filesystem::path> folders;  // one per capture, in order
    std::string error;                           // empty when they are all apart
};

// The folder of each capture, or the error that two of them would share one.
CaptureFolders capture_folders(const std::filesystem::path& folder,
                               const std::vector<std::string>& captures);

}  // namespace viewer
