// REELSNIP: each picture record of a capture file into a file of its own.
#include "apps/host_main.hpp"
#include "split/split_run.hpp"

namespace {

constexpr Deliverable REELSNIP{
    UtilityMode::SPLIT,
    "\rVistaloom Live! Break .CAP File Utility\r\n\xF4",
    "     The required format is:\r\n\n"
    "          REELSNIP source_filename target_filename(with 6 char. max.)\r\n\n\xF4",
    SPLIT_ROUTINES,
};

}  // namespace

int main(int argc, char** argv) {
    return run_on_host<SplitRun>(REELSNIP, argc, argv);
}
