// The target of a split on the host, read two ways: as DOS read it (either
// separator, any case, 8.3 components, within the name fields) and as the
// Linux path typed. Where both reach the same folder, or the Linux path
// reaches none, the run gets the target as typed and prints and writes what
// it always did. Where only the Linux path names the folder (blanks, any
// length, names code page 850 cannot spell, a folder the DOS reading finds
// in another case or not at all), that folder holds the output files, and
// the run gets only the file-name part, whose DOS rules stay: its lines show
// the output file's name without the folder.
#pragma once

#include <string>

#include "core/deliverable.hpp"
#include "platform/host/code_page.hpp"

namespace split {
class SplitRun;
}  // namespace split

namespace apps {

struct SplitTarget {
    std::string dos_target;     // what the command tail holds, code page 850
    std::string output_folder;  // the host folder of names without a root
};

SplitTarget read_split_target(const core::DeliverableOf<split::SplitRun>& split,
                              const std::string& typed, const platform::host::HostCharset& charset);

}  // namespace apps
