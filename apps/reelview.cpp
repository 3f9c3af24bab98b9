// REELVIEW: the pictures of capture files shown again, as the display path
// showed them, on a simulated PC: in a window, or written as PNG files.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "apps/host_main.hpp"
#include "apps/program_info.hpp"
#include "apps/reelview_options.hpp"
#include "apps/reelview_session.hpp"
#include "platform/host/process_start.hpp"

int main(int argc, char** argv) {
    platform::host::start_host_process();
    std::vector<std::string> arguments = program_arguments(argc, argv);
    const reelview::ParsedOptions parsed = reelview::parse_options(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "reelview: %s\nTry 'reelview --help'.\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(reelview::help_text().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::fputs(version_text("reelview").c_str(), stdout);
        return 0;
    }
    return reelview::Session(parsed.options, std::move(arguments)).run();
}
