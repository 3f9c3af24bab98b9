/*
 * Gives each capture a path that can be opened again and read from its start. A capture that can
 * be positioned is used where it is; another is drained into an unlinked temporary file and
 * reached through its descriptor under /proc/self/fd. Those descriptors belong to CaptureCopies,
 * so the object must outlive every use of the paths it gave out.
 */
#include "viewer/capture_copies.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/host/code_page.hpp"
#include "platform/host/dos_names.hpp"
#include "platform/host/host_source.hpp"
#include "platform/host/write_all.hpp"

namespace viewer {

namespace {

namespace host = platform::host;

// An unlinked file in the temporary folder ($TMPDIR, else /tmp).
int temporary_file() {
    const char* folder = std::getenv("TMPDIR");  // NOLINT(concurrency-mt-unsafe): one thread
    const std::string directory = folder != nullptr && *folder != 0 ? folder : "/tmp";
    const int file = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These errors mean that O_TMPFILE is not supported here, so a named file is tried. Any other
    // failure, such as a full descriptor table, goes back with errno intact for the caller's
    // message.
    if (file >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return file;
    }
    std::string name = directory + "/reelview-XXXXXX";
    // Replaces the X's in place, so the unlink below sees the real name.
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) {
        ::unlink(name.c_str());
    }
    return named;
}

}  // namespace

CaptureCopies::~CaptureCopies() {
    for (const int copy : copies_) {
        ::close(copy);
    }
}

CaptureSource CaptureCopies::source_of(const std::string& argument) {
    host::DirectoryListings listings;
    host::HostSource source(argument, host::Dash::STANDARD_INPUT, host::HostCharset(), listings);
    // The error stays empty on purpose: the run opens the path again and reports the failure
    // itself.
    if (source.open_errno() != 0) {
        return {argument, argument, {}};
    }
    if (source.positionable()) {
        // Standard input opened again by its path reads from its start on
        // a description of its own.
        return {argument == "-" ? "/dev/stdin" : source.path(), source.path(), {}};
    }
    const int copy = temporary_file();
    if (copy < 0) {
        return {argument, argument,
                std::string("cannot copy it: ") +
                    std::strerror(errno)};  // NOLINT(concurrency-mt-unsafe): one thread
    }
    // Recorded before the first read, so the destructor closes it even when copying fails halfway.
    copies_.push_back(copy);
    std::array<std::uint8_t, 60000> chunk{};
    for (;;) {
        const platform::DosResult read = source.read(chunk);
        if (!read.ok()) {
            return {argument, argument,
                    std::string("cannot read it: ") +
                        std::strerror(errno)};  // NOLINT(concurrency-mt-unsafe): one thread
        }
        if (read.value == 0) {
            break;
        }
        const host::Written written = host::write_all(copy, std::span(chunk.data(), read.value));
        if (written.error != 0) {
            return {argument, argument,
                    std::string("cannot copy it: ") +
                        std::strerror(written.error)};  // NOLINT(concurrency-mt-unsafe): one thread
        }
    }
    // The descriptor now stands at the end of the copy, but on Linux opening this path makes a new
    // description that starts at offset 0.
    return {"/proc/self/fd/" + std::to_string(copy), argument, {}};
}

}  // namespace viewer
