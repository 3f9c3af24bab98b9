// IMGKIND: one line with the format, resolution and colours of a picture file.
#include "apps/deliverables.hpp"
#include "apps/host_main.hpp"

int main(int argc, char** argv) {
    return run_on_host<UtilityRun>(IMGKIND, argc, argv);
}
