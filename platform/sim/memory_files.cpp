/*
 * Plays the DOS file calls on maps held in memory. Names pass through resolve(), whose upper-case
 * full path is the key of the file map; directories sit in a set with a trailing backslash, so a
 * path plus a backslash asks whether it names one. An open handle keeps a path and a position, and
 * the bytes are looked up by that path at each read or write. Open, create, read and write ask
 * injected_fault() before they report errors of their own, so a planted fault wins, and they
 * return their result through log().
 */
#include "platform/sim/memory_files.hpp"

#include <algorithm>

namespace platform::sim {

namespace {

constexpr std::uint8_t DOS_INVALID_HANDLE = 6;
constexpr std::uint16_t FIRST_HANDLE = 5;  // 0 to 4 are DOS's own devices

// Raises only a to z; other bytes, such as accented letters of a code page, stay as they are and
// so remain case-sensitive.
std::string normalise(const std::string& name) {
    std::string out;
    for (const char c : name) {
        if (c == '/') {
            out += '\\';
        } else if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - ('a' - 'A'));
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

MemoryFiles::MemoryFiles() {
    // The root has to be there from the start, since resolve() refuses each name on a drive whose
    // root is not in the set.
    directories_.insert("C:\\");
}

MemoryFiles::Resolved MemoryFiles::resolve(const std::string& name) const {
    std::string text = normalise(name);
    std::string drive = "C:";
    if (text.size() >= 2 && text[1] == ':') {
        drive = text.substr(0, 2);
        text.erase(0, 2);
    }
    if (!text.empty() && text.front() == '\\') {
        text.erase(0, 1);
    }
    if (directories_.count(drive + "\\") == 0) {
        return {{}, DOS_PATH_NOT_FOUND};
    }
    // The bare root has no last part that could name a file.
    if (text.empty()) {
        return {{}, DOS_FILE_NOT_FOUND};
    }
    std::string path = drive + "\\";
    std::size_t at = 0;
    for (;;) {
        // When no separator is left, find() gives npos and the minimum turns it into the text's
        // size, which marks the last part.
        const std::size_t end = std::min(text.find('\\', at), text.size());
        if (end == at) {
            return {{}, DOS_PATH_NOT_FOUND};  // two separators in a row, or one at the end
        }
        if (end == text.size()) {
            return {path + text.substr(at), 0};
        }
        // The separator is taken along, because the set holds directories with it.
        path += text.substr(at, end - at + 1);
        if (directories_.count(path) == 0) {
            return {{}, DOS_PATH_NOT_FOUND};
        }
        at = end + 1;
    }
}

void MemoryFiles::add_directory(const std::string& name) {
    // Parents first, so that a test can name a deep folder at once.
    std::string text = normalise(name);
    std::string path = "C:\\";
    if (text.size() >= 2 && text[1] == ':') {
        path = text.substr(0, 2) + "\\";
        text.erase(0, 2);
    }
    directories_.insert(path);
    std::size_t at = text.empty() || text.front() != '\\' ? 0 : 1;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\\', at), text.size());
        path += text.substr(at, end - at) + "\\";
        directories_.insert(path);
        at = end + 1;
    }
}

// Replaces a file of the same name, its read-only mark included. The folders in the name have to
// be added first.
void MemoryFiles::add_file(const std::string& name, Bytes bytes, bool read_only) {
    const Resolved resolved = resolve(name);
    files_[resolved.path] = File{std::move(bytes), read_only};
}

void MemoryFiles::set_read_only(const std::string& name, bool read_only) {
    // at() throws std::out_of_range when there is no such file.
    files_.at(resolve(name).path).read_only = read_only;
}

// The pointer leads to the stored bytes themselves, so later writes show through it; it is null
// when the file does not exist.
const MemoryFiles::Bytes* MemoryFiles::file(const std::string& name) const {
    const Resolved resolved = resolve(name);
    const auto found = files_.find(resolved.path);
    return found == files_.end() ? nullptr : &found->second.bytes;
}

std::vector<std::string> MemoryFiles::file_names() const {
    std::vector<std::string> names;
    for (const auto& [path, file] : files_) {
        names.push_back(path);
    }
    return names;
}

void MemoryFiles::fail_call(DosCall call, int nth, std::uint8_t code) {
    faults_.push_back({call, nth, code});
}

std::optional<std::uint8_t> MemoryFiles::injected_fault(DosCall call) {
    // Counts from the creation of this object, separately for each kind of call, and includes
    // calls that go on to fail for another reason. After two reads, a fault planted for read 3
    // hits the next one.
    const int count = ++call_counts_[call];
    for (const Fault& fault : faults_) {
        if (fault.call == call && fault.nth == count) {
            return fault.code;
        }
    }
    return std::nullopt;
}

DosResult MemoryFiles::log(const DosCallRecord& record) {
    if (recording_) {
        calls_.push_back(record);
    }
    return record.result;
}

// Gives the lowest free number, so closed handles are used again: with 5 and 7 open the next is 6.
std::uint16_t MemoryFiles::new_handle(const std::string& path, bool writable) {
    std::uint16_t handle = FIRST_HANDLE;
    while (handles_.count(handle) != 0) {
        ++handle;
    }
    handles_[handle] = Handle{path, 0, writable};
    return handle;
}

DosResult MemoryFiles::open_file(const char* name, std::uint8_t access) {
    DosCallRecord record{DosCall::OPEN, name, 0, access, {}};
    const Resolved resolved = resolve(name);
    // The order of these tests matters: an unknown name is sorted out before files_[] is used,
    // which would otherwise add an empty file to the map.
    if (const std::optional<std::uint8_t> fault = injected_fault(DosCall::OPEN)) {
        record.result = {0, *fault};
    } else if (resolved.error != 0) {
        record.result = {0, resolved.error};
    } else if (files_.count(resolved.path) == 0 && directories_.count(resolved.path + "\\") == 0) {
        record.result = {0, DOS_FILE_NOT_FOUND};
    } else if (directories_.count(resolved.path + "\\") != 0 ||
               (access != ACCESS_READ && files_[resolved.path].read_only)) {
        record.result = {0, DOS_ACCESS_DENIED};
    } else if (handles_.size() >= handle_limit_) {
        record.result = {0, DOS_TOO_MANY_OPEN_FILES};
    } else {
        record.result = {new_handle(resolved.path, access != ACCESS_READ), 0};
    }
    return log(record);
}

DosResult MemoryFiles::create_file(const char* name, std::uint8_t attribute) {
    DosCallRecord record{DosCall::CREATE, name, 0, attribute, {}};
    const Resolved resolved = resolve(name);
    // An existing file that some handle still has open is not emptied but refused with access
    // denied.
    const auto held_open = [&] {
        return std::any_of(handles_.begin(), handles_.end(),
                           [&](const auto& entry) { return entry.second.path == resolved.path; });
    };
    if (const std::optional<std::uint8_t> fault = injected_fault(DosCall::CREATE)) {
        record.result = {0, *fault};
    } else if (resolved.error != 0) {
        record.result = {0, resolved.error};
    } else if (directories_.count(resolved.path + "\\") != 0 ||
               (files_.count(resolved.path) != 0 &&
                (files_[resolved.path].read_only || held_open()))) {
        record.result = {0, DOS_ACCESS_DENIED};
    } else if (handles_.size() >= handle_limit_) {
        record.result = {0, DOS_TOO_MANY_OPEN_FILES};
    } else {
        // Comes after all the tests, so a refused create leaves the old bytes in place. The
        // attribute goes into the log only; the new file is writable.
        files_[resolved.path] = File{};
        record.result = {new_handle(resolved.path, true), 0};
    }
    return log(record);
}

void MemoryFiles::close_file(std::uint16_t handle) {
    // Called for its count alone: a close reports nothing, and the handle is given up in either
    // case.
    injected_fault(DosCall::CLOSE);
    handles_.erase(handle);
    log({DosCall::CLOSE, {}, handle, 0, {}});
}

DosResult MemoryFiles::read_file(std::uint16_t handle, std::span<std::uint8_t> buffer) {
    const std::uint16_t count = dos_count(buffer);
    DosCallRecord record{DosCall::READ, {}, handle, count, {}};
    const auto open = handles_.find(handle);
    if (const std::optional<std::uint8_t> fault = injected_fault(DosCall::READ)) {
        record.result = {0, *fault};
    } else if (open == handles_.end()) {
        record.result = {0, DOS_INVALID_HANDLE};
    } else {
        const Bytes& bytes = files_[open->second.path].bytes;
        const std::uint32_t position = open->second.position;
        // A position may lie past the end after a seek; then nothing is available and the read
        // gives 0 bytes without an error. With 10 bytes, position 8 and 5 asked for, 2 are read.
        const std::size_t available = position < bytes.size() ? bytes.size() - position : 0;
        const auto got = static_cast<std::uint16_t>(std::min<std::size_t>(count, available));
        std::copy_n(bytes.begin() +
                        static_cast<std::ptrdiff_t>(std::min<std::size_t>(position, bytes.size())),
                    got, buffer.begin());
        open->second.position += got;
        record.result = {got, 0};
    }
    return log(record);
}

DosResult MemoryFiles::write_file(std::uint16_t handle, std::span<const std::uint8_t> buffer) {
    const std::uint16_t count = dos_count(buffer);
    DosCallRecord record{DosCall::WRITE, {}, handle, count, {}};
    const auto open = handles_.find(handle);
    if (const std::optional<std::uint8_t> fault = injected_fault(DosCall::WRITE)) {
        record.result = {0, *fault};
    } else if (open == handles_.end()) {
        record.result = {0, DOS_INVALID_HANDLE};
    } else if (!open->second.writable) {
        record.result = {0, DOS_ACCESS_DENIED};
    } else {
        std::uint16_t put = count;
        // Without a limit the disk never fills. With one, overwritten bytes use it up just as
        // appended ones do: 3 bytes left and 10 to write gives 3 written and 0 left.
        if (free_bytes_) {
            put = static_cast<std::uint16_t>(std::min<std::uint64_t>(put, *free_bytes_));
            *free_bytes_ -= put;
        }
        Bytes& bytes = files_[open->second.path].bytes;
        const std::size_t end = std::size_t{open->second.position} + put;
        // Growing fills a gap left by a seek with zeros: 4 bytes, position 6 and 2 to write make a
        // file of 8 with bytes 4 and 5 zero.
        if (bytes.size() < end) {
            bytes.resize(end);
        }
        std::copy_n(buffer.begin(), put, bytes.begin() + open->second.position);
        open->second.position += put;
        record.result = {put, 0};
    }
    return log(record);
}

std::uint32_t MemoryFiles::move_file_pointer(std::uint16_t handle, std::uint8_t method,
                                             std::uint32_t offset) {
    DosCallRecord record{DosCall::SEEK, {}, handle, offset, {}};
    const auto open = handles_.find(handle);
    std::uint32_t position = 0;
    if (open != handles_.end()) {
        position = open->second.position;
        // An injected fault leaves the position where it was and shows only in that; its code is
        // dropped. An unknown handle answers 0.
        if (!injected_fault(DosCall::SEEK)) {
            const auto size = static_cast<std::uint32_t>(files_[open->second.path].bytes.size());
            const std::uint32_t base = method == SEEK_FROM_START     ? 0
                                       : method == SEEK_FROM_CURRENT ? position
                                                                     : size;
            // Unsigned wrap-around makes negative offsets work: 0xFFFFFFF6 from the end of 100
            // bytes gives 90.
            position = base + offset;
            open->second.position = position;
        }
    }
    // The log keeps only the low 16 bits of the position; the caller gets all 32.
    record.result = {static_cast<std::uint16_t>(position), 0};
    log(record);
    return position;
}

std::uint8_t MemoryFiles::dos_major_version() {
    log({DosCall::VERSION, {}, 0, 0, {dos_major_version_, 0}});
    return dos_major_version_;
}

}  // namespace platform::sim
