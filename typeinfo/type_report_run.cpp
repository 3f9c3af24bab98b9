/*
 * Reports a record's type, then continues the run whatever was found.
 */
#include "typeinfo/type_report_run.hpp"

#include "typeinfo/picture_type.hpp"

namespace typeinfo {

core::RunCourse TypeReportRun::handle_record() {
    report_picture_type(*this);
    return core::RunCourse::GO_ON;
}

}  // namespace typeinfo
