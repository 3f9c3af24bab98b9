// The file names from the command tail.
#pragma once

namespace core {

class UtilityRun;

// Fills `source_name` and, in split mode, `target_name`. False asks for the
// usage text. Only the blank separates arguments; an argument that does not
// fit its 89 characters leaves its field empty, so it can never open a file
// by a shortened name.
bool parse_command_tail(UtilityRun& run);

}  // namespace core
