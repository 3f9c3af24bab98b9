#include "typeinfo/type_report_run.hpp"

#include "typeinfo/picture_type.hpp"

RunCourse TypeReportRun::handle_record() {
    report_picture_type(*this);
    return RunCourse::GO_ON;
}
