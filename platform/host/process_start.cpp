#include "platform/host/process_start.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace platform::host {

void start_host_process() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        const int flags = descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY;
        // A new descriptor is the lowest free one, which is this one. Should
        // /dev/null be missing, the program runs as it was started.
        static_cast<void>(::open("/dev/null", flags));
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform::host
