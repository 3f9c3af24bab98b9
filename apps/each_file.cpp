#include "apps/each_file.hpp"

#include "core/messages.hpp"
#include "platform/host/shown_names.hpp"

namespace apps {

void AfterOpening::put_char(std::uint8_t byte) {
    // run_utility prints the banner and the notice before anything else.
    if (passed_over_ < opening_bytes_) {
        ++passed_over_;
        return;
    }
    console_.put_char(byte);
}

std::optional<platform::EndOfRun> run_each_file(HostMachine& host,
                                                const core::Deliverable& deliverable,
                                                const std::vector<std::string>& names,
                                                const FileRun& run_file) {
    platform::host::HostConsole& console = host.console();
    const std::string opening = opening_text(deliverable);
    for (const char byte : opening) {
        console.put_char(static_cast<std::uint8_t>(byte));
    }
    for (const std::string& name : names) {
        // The name as the user wrote it (quoted when it holds control
        // characters), in the DOS text's line ends.
        console.put_host_text(platform::host::shown_name(name) + ":\r\n");
        AfterOpening after_opening(console, opening);
        std::optional<platform::EndOfRun> ended = run_file(name, after_opening);
        if (ended) {
            return ended;
        }
    }
    return std::nullopt;
}

}  // namespace apps
