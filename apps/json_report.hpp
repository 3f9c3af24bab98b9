// imgkind --json FILE...: for scripts and archives, one JSON object per file
// and line (JSON Lines) on standard output, and nothing else. Each object
// holds the report lines of the DOS type report on that file, the format
// they name, and what the file itself says: the records of a capture file,
// the header of a PCX or BMP picture. All of it is rendered from what the
// type report found in each record, as the run reads the file; memory stays
// flat in the number of records.
#pragma once

#include <string>
#include <vector>

#include "core/deliverable.hpp"
#include "typeinfo/type_report_run.hpp"

// Exit status of the program: 0 when every file was read, 1 when one or
// more could not be.
int run_json_report(const DeliverableOf<TypeReportRun>& type_report,
                    const std::vector<std::string>& paths);
