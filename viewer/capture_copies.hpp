// reelview goes back to the start of a capture: a window steps back by
// running the display path again up to the picture asked for, and the PNG
// files' names and texts count a capture's pictures before its last one is
// shown. A pipe cannot go back, so a capture that cannot be positioned (a
// pipe, a FIFO, standard input) is first copied, to its end, into a
// temporary file on disk, which goes with the program, and read from there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace viewer {

struct CaptureSource {
    std::string path;               // what the runs open: a host path, as HostSource takes it
    std::filesystem::path capture;  // what the capture is called where the program names it
    std::string error;              // why the copy could not be made, or empty
};

class CaptureCopies {
  public:
    CaptureCopies() = default;
    ~CaptureCopies();
    CaptureCopies(const CaptureCopies&) = delete;
    CaptureCopies& operator=(const CaptureCopies&) = delete;

    // The source of the capture the user named `argument` ("-" standard
    // input). One that does not open stays as it is, for the run to say so.
    CaptureSource source_of(const std::string& argument);

  private:
    std::vector<int> copies_;
};

}  // namespace viewer
