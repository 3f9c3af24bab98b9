// A run of the type report: the frame's run, whose record hook reports the
// type of each record. The type report keeps no state of its own.
#pragma once

#include <string_view>

#include "core/deliverable.hpp"
#include "core/utility_run.hpp"

namespace typeinfo {

class TypeReportRun final : public core::UtilityRun {
  public:
    TypeReportRun(const core::DeliverableOf<TypeReportRun>& fixed, platform::Platform machine,
                  std::string_view tail)
        : UtilityRun(core::UtilityMode::TYPE_REPORT, fixed, machine, tail) {}

    // report_picture_type; the type report never stops the run.
    core::RunCourse handle_record() override;
};

}  // namespace typeinfo
