#include "platform/host/host_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "platform/host/dos_names.hpp"
#include "platform/host/ending_signals.hpp"
#include "platform/host/write_all.hpp"

namespace platform::host {

namespace {

// DOS's read-only attribute is the owner-write permission bit, for every
// user, root included.
bool read_only(const struct stat& info) {
    return (info.st_mode & S_IWUSR) == 0;
}

// Whether a write stopped short for another reason than a full disk: DOS
// reports a full disk as a short count, and the bytes written so far stay
// in the file.
bool write_failed(const Written& written) {
    return written.error != 0 && written.error != ENOSPC && written.error != EDQUOT &&
           written.error != EFBIG;
}

// The block of a copy in steps of `step` bytes: whole steps, and whole pages
// too where a block of at most COPY_BLOCK_BYTES can be both.
std::size_t copy_block_bytes(std::size_t step) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t both = std::lcm(step, page);
    const std::size_t unit =
        both != 0 && both <= HostFiles::COPY_BLOCK_BYTES ? both : std::max<std::size_t>(step, 1);
    return HostFiles::COPY_BLOCK_BYTES / unit * unit;
}

// The lock on the whole of a file being written, of its open file
// description: two runs never write one file at the same time, and a
// lock another run holds counts as a file that cannot be opened for
// writing, as DOS's sharing rules refuse such a file.
struct flock whole_file(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

// A file system that keeps no locks (EINVAL, ENOLCK) is written as before.
bool locked_elsewhere(int error_number) {
    return error_number == EAGAIN || error_number == EACCES;
}

// Takes the write lock of `descriptor`, opened for writing; false when
// another run holds a lock on the file.
bool lock_for_writing(int descriptor) {
    struct flock lock = whole_file(F_WRLCK);
    return ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0 || !locked_elsewhere(errno);
}

// Whether another run holds a lock on the file of `descriptor`, opened for
// reading or writing.
bool locked_by_another_run(int descriptor) {
    struct flock lock = whole_file(F_WRLCK);
    return ::fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// Whether `path` still names the file of `descriptor`.
bool still_named(const std::string& path, int descriptor) {
    struct stat named {};
    struct stat opened {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(descriptor, &opened) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// A descriptor closed when the object goes, if one was given.
class DescriptorHeld {
  public:
    DescriptorHeld() = default;
    ~DescriptorHeld() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    DescriptorHeld(const DescriptorHeld&) = delete;
    DescriptorHeld& operator=(const DescriptorHeld&) = delete;
    // Holds `descriptor`, where none is held yet.
    int hold(int descriptor) { return descriptor_ = descriptor; }
    // Gives the descriptor up to the caller, who closes it.
    int release() { return std::exchange(descriptor_, -1); }

  private:
    int descriptor_ = -1;
};

}  // namespace

HostFiles::~HostFiles() {
    for (const OpenFile& file : open_) {
        ::close(file.descriptor);
    }
}

DosResult HostFiles::keep(int descriptor, const std::string* created_path) {
    if (descriptor < 0) {
        return {0, dos_error_from_errno(errno)};
    }
    if (descriptor > UINT16_MAX) {
        ::close(descriptor);
        return {0, DOS_TOO_MANY_OPEN_FILES};
    }
    OpenFile file{descriptor, created_path != nullptr, nullptr};
    if (created_path != nullptr) {
        file.in_progress = std::make_unique<RemovedIfInterrupted>(*created_path);
    }
    open_.push_back(std::move(file));
    return {static_cast<std::uint16_t>(descriptor), 0};
}

const HostFiles::OpenFile* HostFiles::find(std::uint16_t handle) const {
    const auto file = std::find_if(open_.begin(), open_.end(),
                                   [&](const OpenFile& f) { return f.descriptor == handle; });
    return file == open_.end() ? nullptr : &*file;
}

bool HostFiles::is_open(dev_t device, ino_t inode) const {
    const auto same_file = [&](int descriptor) {
        struct stat info {};
        return ::fstat(descriptor, &info) == 0 && info.st_dev == device && info.st_ino == inode;
    };
    return (source_ && source_->descriptor() >= 0 && same_file(source_->descriptor())) ||
           std::any_of(open_.begin(), open_.end(),
                       [&](const OpenFile& file) { return same_file(file.descriptor); });
}

void HostFiles::name_source(const std::string& argument, Dash dash) {
    unfound_.reset();
    source_.reset();
    source_open_ = false;
    source_argument_ = argument;
    source_dash_ = dash;
}

bool HostFiles::is_source(std::uint16_t handle) const {
    return source_open_ && source_->descriptor() == handle;
}

std::shared_ptr<ReadAhead> HostFiles::source_read_ahead() {
    return source_open_ ? source_->read_ahead() : nullptr;
}

DosResult HostFiles::open_source() {
    if (!source_) {
        source_ = std::make_unique<HostSource>(source_argument_, source_dash_, names_, listings_);
    }
    if (source_->open_errno() != 0) {
        return {0, dos_error_from_errno(source_->open_errno())};
    }
    // Opened again, it reads from its start, which a stream still has only
    // while nothing of it has been passed over.
    if (source_open_ || source_->move(SEEK_FROM_START, 0) != 0 ||
        source_->descriptor() > UINT16_MAX) {
        return {0, DOS_TOO_MANY_OPEN_FILES};
    }
    source_open_ = true;
    return {static_cast<std::uint16_t>(source_->descriptor()), 0};
}

DosResult HostFiles::open_file(const char* name, std::uint8_t access) {
    unfound_.reset();
    if (std::strcmp(name, SOURCE_NAME) == 0) {
        return open_source();
    }
    HostPath host = resolve_dos_name(name, names_, NameUse::OPEN, listings_, output_folder_);
    if (host.error == DOS_FILE_NOT_FOUND && !host.path.empty()) {
        host.error = 0;
        unfound_ = Unfound{name, std::move(host)};
        return {0, DOS_FILE_NOT_FOUND};
    }
    if (host.error != 0) {
        return {0, host.error};
    }
    struct stat info {};
    if (access != ACCESS_READ) {
        // Opened to be written: only an output name is. A link there is no
        // DOS file, nor is anything but a plain file.
        if (::lstat(host.path.c_str(), &info) != 0) {
            return {0, dos_error_from_errno(errno)};
        }
        if (!S_ISREG(info.st_mode) || read_only(info)) {
            return {0, DOS_ACCESS_DENIED};
        }
    } else if (::stat(host.path.c_str(), &info) != 0) {
        return {0, dos_error_from_errno(errno)};
    } else if (S_ISDIR(info.st_mode)) {
        return {0, DOS_ACCESS_DENIED};
    }
    // Files opened by name are only ever read, so the host file is opened
    // for reading alone: a source can never be written, whatever happens.
    const DosResult opened = keep(::open(host.path.c_str(), O_RDONLY | O_CLOEXEC), nullptr);
    if (opened.ok() && access != ACCESS_READ && locked_by_another_run(opened.value)) {
        close_file(opened.value);
        return {0, DOS_ACCESS_DENIED};
    }
    return opened;
}

std::optional<DosResult> HostFiles::make_new_file(const HostPath& host, bool listing_current) {
    const EndingSignalsHeld held;
    const int created =
        ::open(host.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_CREAT | O_EXCL, 0666);
    if (created < 0) {
        if (errno == EEXIST) {
            return std::nullopt;
        }
        return DosResult{0, dos_error_from_errno(errno)};
    }
    // The lock comes straight after the create, so that the moment in which
    // another run can find the file unlocked stays as short as it can be.
    const bool held_here = lock_for_writing(created) && still_named(host.path, created);
    if (listing_current) {
        listings_.made(host.folder, host.entry);
    }
    if (!held_here) {
        // Another run took the name first; the file is its to replace.
        ::close(created);
        return DosResult{0, DOS_ACCESS_DENIED};
    }
    return keep(created, &host.path);
}

DosResult HostFiles::create_file(const char* name, std::uint8_t /*attribute*/) {
    // A create straight after a failed open of the same name (a new file's
    // course) goes where that open would have found the file, while the
    // folder is still as it was listed then: a name added there since, by
    // anyone, has the name looked up again.
    const bool straight_after =
        unfound_ && unfound_->dos_name == name && listings_.current(unfound_->host.folder);
    const HostPath host =
        straight_after ? std::move(unfound_->host)
                       : resolve_dos_name(name, names_, NameUse::CREATE, listings_, output_folder_);
    unfound_.reset();
    if (host.error != 0) {
        return {0, host.error};
    }
    // The new file is made where the name stands and nowhere else; a name
    // that stands free is taken at once.
    if (const std::optional<DosResult> made =
            make_new_file(host, straight_after || listings_.current(host.folder))) {
        return *made;
    }
    const char* path = host.path.c_str();
    struct stat info {};
    // An existing file is replaced by a new one under its name, never
    // written through: a file's other names (hard links) keep what they
    // hold. The old file is locked as a file being written is, and stays
    // locked until the new one is: a run that finds the old file cannot
    // take it over meanwhile, and one that locks it later sees that the
    // name is no longer its. A run that makes the new file first wins the
    // name, and this one is refused.
    if (::lstat(path, &info) != 0) {
        // Gone again in the same moment: refused as a name another run took.
        return {0, DOS_ACCESS_DENIED};
    }
    // A link is no DOS file: what it points to is never written. Emptying a
    // file that this run holds open (the source, under one of its names)
    // would destroy what is being read: DOS's sharing rules refuse it in
    // the same way.
    if (!S_ISREG(info.st_mode) || read_only(info) || is_open(info.st_dev, info.st_ino)) {
        return {0, DOS_ACCESS_DENIED};
    }
    DescriptorHeld replaced;
    const int old = replaced.hold(::open(path, O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    if (old < 0) {
        return {0, dos_error_from_errno(errno)};
    }
    if (!lock_for_writing(old) || !still_named(host.path, old)) {
        return {0, DOS_ACCESS_DENIED};
    }
    if (::unlink(path) != 0) {
        // A folder that takes no new entry leaves the file's own name the
        // only one to write: there it is emptied and written, as DOS wrote
        // it, still under this run's lock.
        if ((errno == EACCES || errno == EPERM) && ::ftruncate(old, 0) == 0) {
            const EndingSignalsHeld held;
            return keep(replaced.release(), &host.path);
        }
        return {0, dos_error_from_errno(errno)};
    }
    // The folder has changed: its listing is read again when next needed.
    return make_new_file(host, false).value_or(DosResult{0, DOS_ACCESS_DENIED});
}

void HostFiles::close_file(std::uint16_t handle) {
    unfound_.reset();
    if (is_source(handle)) {
        // A file is opened again by its name, as DOS opens it, and finds
        // whatever stands there then; a stream has only the one reader.
        source_open_ = false;
        if (source_->positionable()) {
            source_.reset();
        }
        return;
    }
    const auto file = std::find_if(open_.begin(), open_.end(),
                                   [&](const OpenFile& f) { return f.descriptor == handle; });
    if (file != open_.end()) {
        ::close(file->descriptor);
        open_.erase(file);
    }
}

DosResult HostFiles::read_file(std::uint16_t handle, std::span<std::uint8_t> buffer) {
    unfound_.reset();
    if (is_source(handle)) {
        return source_->read(buffer);
    }
    const OpenFile* file = find(handle);
    if (file == nullptr) {
        return {0, DOS_ACCESS_DENIED};
    }
    return read_descriptor(file->descriptor, buffer);
}

DosResult HostFiles::write_file(std::uint16_t handle, std::span<const std::uint8_t> buffer) {
    unfound_.reset();
    const std::uint16_t count = dos_count(buffer);
    const OpenFile* file = find(handle);
    if (file == nullptr || !file->created) {
        return {0, DOS_ACCESS_DENIED};
    }
    const Written written = write_all(file->descriptor, buffer.first(count));
    if (write_failed(written)) {
        return {0, dos_error_from_errno(written.error)};
    }
    return {static_cast<std::uint16_t>(written.count), 0};
}

CopyEnd HostFiles::copy_bytes(std::uint16_t source, std::uint16_t target, std::uint32_t count,
                              std::span<std::uint8_t> buffer) {
    unfound_.reset();
    // Blocks are read from a source file; a stream, or any other file, is
    // copied in the DOS steps.
    const std::size_t step = dos_count(buffer);
    const OpenFile* to = find(target);
    if (!is_source(source) || !source_->positionable() || step == 0 || to == nullptr ||
        !to->created) {
        return DosFiles::copy_bytes(source, target, count, buffer);
    }
    // The buffer grows to the largest block a copy has needed: a small
    // record touches no more memory than its own bytes.
    const std::size_t block = copy_block_bytes(step);
    copy_block_.resize(std::max(copy_block_.size(), std::min<std::size_t>(block, count)));
    std::size_t remaining = count;
    while (remaining != 0) {
        // One block read whole, up to the end of the source or an error.
        const std::size_t wanted = std::min(remaining, block);
        const BlockRead read = source_->read_block(std::span(copy_block_.data(), wanted));
        const std::size_t got = read.count;
        const CopyEnd stop = read.error != 0 ? CopyEnd::READ_FAILED
                             : got < wanted  ? CopyEnd::SOURCE_ENDED
                                             : CopyEnd::DONE;
        // Where the source stopped, the steps of the DOS copy that it could
        // fill are written, and no more; blocks are whole steps.
        const std::size_t to_write = stop == CopyEnd::DONE ? got : got / step * step;
        const Written written = write_all(to->descriptor, std::span(copy_block_.data(), to_write));
        if (write_failed(written)) {
            return CopyEnd::WRITE_FAILED;
        }
        if (written.count < to_write) {
            return CopyEnd::DISK_FULL;
        }
        if (stop != CopyEnd::DONE) {
            return stop;
        }
        remaining -= got;
    }
    return CopyEnd::DONE;
}

std::uint32_t HostFiles::move_file_pointer(std::uint16_t handle, std::uint8_t method,
                                           std::uint32_t offset) {
    unfound_.reset();
    if (is_source(handle)) {
        return source_->move(method, offset);
    }
    const OpenFile* file = find(handle);
    if (file == nullptr) {
        return 0;
    }
    return move_descriptor(file->descriptor, method, offset);
}

DosResult read_descriptor(int descriptor, std::span<std::uint8_t> buffer) {
    const std::uint16_t count = dos_count(buffer);
    std::uint16_t total = 0;
    while (total < count) {
        const ssize_t got = ::read(descriptor, buffer.data() + total, count - total);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {0, dos_error_from_errno(errno)};
        }
        if (got == 0) {
            break;
        }
        total = static_cast<std::uint16_t>(total + got);
    }
    return {total, 0};
}

std::uint32_t move_descriptor(int descriptor, std::uint8_t method, std::uint32_t offset) {
    // From the start the offset is unsigned; from the current position or
    // the end DOS takes it as signed.
    const off_t distance = method == SEEK_FROM_START
                               ? static_cast<off_t>(offset)
                               : static_cast<off_t>(static_cast<std::int32_t>(offset));
    const int whence = method == SEEK_FROM_START     ? SEEK_SET
                       : method == SEEK_FROM_CURRENT ? SEEK_CUR
                                                     : SEEK_END;
    off_t position = ::lseek(descriptor, distance, whence);
    if (position < 0) {
        position = ::lseek(descriptor, 0, SEEK_CUR);
    }
    return static_cast<std::uint32_t>(position);
}

std::uint8_t HostFiles::dos_major_version() {
    return 5;
}

}  // namespace platform::host
