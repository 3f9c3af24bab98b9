#include "apps/host_main.hpp"

#include <algorithm>
#include <string>

#include "core/utility_run.hpp"
#include "platform/host/code_page.hpp"
#include "platform/host/host_console.hpp"
#include "platform/host/host_files.hpp"
#include "platform/sim/pc/fitted_adapters.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"

namespace host = platform::host;

std::vector<std::string> program_arguments(int argc, char** argv) {
    // argv[0] is the program's name, when there is one.
    return {argv + std::min(argc, 1), argv + argc};
}

std::string host_command_tail(const std::vector<std::string>& arguments, bool utf8) {
    std::string tail;
    for (const std::string& argument : arguments) {
        tail += ' ';
        tail += argument;
    }
    return utf8 ? host::utf8_to_cp850(tail) : tail;
}

int run_on_host(const Deliverable& deliverable, int argc, char** argv) {
    const bool utf8 = host::locale_is_utf8();
    const std::string tail = host_command_tail(program_arguments(argc, argv), utf8);
    host::HostFiles files(utf8);
    host::HostConsole console(utf8);
    host::HostKeyboard keyboard(console, utf8);
    // The host has no VGA: the display path runs on a simulated one. Only
    // the display mode ever reaches it, so the other programs are given a
    // bare machine, which costs nothing to build, and start at once.
    const bool displays = deliverable.mode == UtilityMode::DISPLAY;
    platform::sim::SimPc pc(
        displays ? platform::sim::describe(platform::sim::PcProfile::VGA)
                 : platform::sim::PcHardware{},
        displays ? platform::sim::fitted_adapter(platform::sim::PcProfile::VGA) : nullptr);
    pc.log().set_recording(false);
    {
        UtilityRun run(deliverable, {files, console, keyboard, pc}, tail);
        run_utility(run);
    }
    console.flush();
    return 0;
}
