/*
 * Keeps bytes in an unnamed temporary file that lives as long as its descriptor, which the object
 * owns and closes. Bytes go in through append() and come back through read_lines(), which reads by
 * position and leaves the file offset alone. When a write or read fails, the system's reason stays
 * in error_ for the caller to fetch.
 */
#include "viewer/scratch_file.hpp"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/host/shown_names.hpp"
#include "platform/host/write_all.hpp"

namespace viewer {

std::unique_ptr<ScratchFile> ScratchFile::make(const std::vector<std::filesystem::path>& folders,
                                               std::string& error) {
    std::string last_error;
    for (const std::filesystem::path& named : folders) {
        const std::filesystem::path folder = named.empty() ? "." : named;
        // With O_TMPFILE, O_EXCL means that the file cannot be linked to a name later. A folder
        // whose file system has no such files makes the open fail, and the loop goes on to the
        // next.
        const int descriptor =
            ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            return std::unique_ptr<ScratchFile>(new ScratchFile(descriptor, folder));
        }
        last_error = "cannot make a temporary file in " +
                     platform::host::shown_name(folder.string()) + ": " + std::strerror(errno);
    }
    error = last_error;
    return nullptr;
}

ScratchFile::~ScratchFile() {
    ::close(descriptor_);
}

bool ScratchFile::append(std::span<const std::uint8_t> bytes) {
    const platform::host::Written written = platform::host::write_all(descriptor_, bytes);
    if (written.error != 0) {
        error_ = std::strerror(written.error);
        return false;
    }
    return true;
}

bool ScratchFile::read_lines(std::uint64_t offset, std::size_t line_bytes, int lines,
                             std::uint8_t* first, std::size_t stride) {
    const std::size_t total = line_bytes * static_cast<std::size_t>(lines);
    std::size_t done = 0;
    while (done < total) {
        // The pieces still to read, the first of them perhaps begun.
        pieces_.clear();
        for (std::size_t at = done; at < total && pieces_.size() < IOV_MAX;) {
            const std::size_t line = at / line_bytes;
            const std::size_t within = at % line_bytes;
            pieces_.push_back({first + line * stride + within, line_bytes - within});
            at += line_bytes - within;
        }
        const ssize_t got = ::preadv(descriptor_, pieces_.data(), static_cast<int>(pieces_.size()),
                                     static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Fewer bytes than were written there: the file was cut short.
            error_ = std::strerror(got < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace viewer
