// imgkind's reports for scripts and archives (--json, --csv, --droid), and
// the DOS report over the folders -r walks: one record per file, written as
// each file is read, in the order the names were given and the walk found
// them.
#pragma once

#include "apps/imgkind_options.hpp"
#include "core/deliverable.hpp"
#include "typeinfo/type_report_run.hpp"

// Exit status of the program: 0 when every file was read, 1 when one or
// more could not be (or the report could not be written).
int run_archive_report(const DeliverableOf<TypeReportRun>& type_report,
                       const ImgkindOptions& options);
