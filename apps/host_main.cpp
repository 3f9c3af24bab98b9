#include "apps/host_main.hpp"

#include <string>

#include "core/utility_run.hpp"
#include "platform/host/code_page.hpp"
#include "platform/host/host_console.hpp"
#include "platform/host/host_files.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"

namespace host = platform::host;

int run_on_host(const Deliverable& deliverable, int argc, char** argv) {
    const bool utf8 = host::locale_is_utf8();
    std::string tail;
    for (int index = 1; index < argc; ++index) {
        tail += ' ';
        tail += argv[index];  // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    }
    if (utf8) {
        tail = host::utf8_to_cp850(tail);
    }
    host::HostFiles files(utf8);
    host::HostConsole console(utf8);
    host::HostKeyboard keyboard(console, utf8);
    // The host has no VGA: the display path runs on a simulated one.
    platform::sim::SimPc pc(platform::sim::describe(platform::sim::PcProfile::VGA));
    {
        UtilityRun run(deliverable, {files, console, keyboard, pc}, tail);
        run_utility(run);
    }
    console.flush();
    return 0;
}
