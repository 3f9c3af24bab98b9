// REELSNIP: each picture record of a capture file into a file of its own.
#include "apps/deliverables.hpp"
#include "apps/host_main.hpp"

int main(int argc, char** argv) {
    return run_on_host<SplitRun>(REELSNIP, argc, argv);
}
