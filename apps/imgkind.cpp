// IMGKIND: one line with the format, resolution and colours of a picture file.
#include "apps/host_main.hpp"
#include "typeinfo/picture_type.hpp"

namespace {

constexpr Deliverable IMGKIND{
    UtilityMode::TYPE_REPORT,
    "\rVistaloom Live! Get Picture Type Utility\r\n\xF4",
    "     The required format is:\r\n\n"
    "          IMGKIND filename\r\n\n\xF4",
    TYPE_REPORT_ROUTINES,
};

}  // namespace

int main(int argc, char** argv) {
    return run_on_host<UtilityRun>(IMGKIND, argc, argv);
}
