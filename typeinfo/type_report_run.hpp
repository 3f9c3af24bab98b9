// A run of the type report: the frame's run, whose record hook reports the
// type of each record. The type report keeps no state of its own.
#pragma once

#include <string_view>

#include "core/deliverable.hpp"
#include "core/utility_run.hpp"

class TypeReportRun final : public UtilityRun {
  public:
    TypeReportRun(const DeliverableOf<TypeReportRun>& fixed, platform::Platform machine,
                  std::string_view tail)
        : UtilityRun(UtilityMode::TYPE_REPORT, fixed, machine, tail) {}

    // report_picture_type; the type report never stops the run.
    RunCourse handle_record() override;
};
