// An in-memory DOS file system for tests: drive C with directories and files,
// the read-only attribute, and faults injected into chosen calls. Every call
// is logged, so a test can see what the program did to the disk.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace platform::sim {

enum class DosCall : std::uint8_t { OPEN, CREATE, CLOSE, READ, WRITE, SEEK, VERSION };

struct DosCallRecord {
    DosCall call;
    std::string name;          // open and create
    std::uint16_t handle = 0;  // close, read, write, seek
    std::uint32_t amount = 0;  // access, byte count or seek offset
    DosResult result;
};

class MemoryFiles final : public DosFiles {
  public:
    using Bytes = std::vector<std::uint8_t>;

    MemoryFiles();

    // Names are DOS names: case-blind, "\" or "/" between components, an
    // optional drive; a name without a root is relative to C:\.
    void add_directory(const std::string& name);
    void add_file(const std::string& name, Bytes bytes, bool read_only = false);
    void set_read_only(const std::string& name, bool read_only);
    [[nodiscard]] const Bytes* file(const std::string& name) const;
    [[nodiscard]] std::vector<std::string> file_names() const;

    // The `nth` call of `call` (counted from 1) fails with DOS error `code`.
    void fail_call(DosCall call, int nth, std::uint8_t code);
    // The disk takes this many more bytes; a write beyond is cut short.
    void set_free_bytes(std::uint64_t free_bytes) { free_bytes_ = free_bytes; }
    void set_dos_major_version(std::uint8_t major) { dos_major_version_ = major; }
    // Files that may be open at once, as the FILES= line of CONFIG.SYS.
    void set_handle_limit(std::size_t limit) { handle_limit_ = limit; }

    [[nodiscard]] const std::vector<DosCallRecord>& calls() const { return calls_; }
    // A disk that serves many runs keeps no log of them.
    void set_recording(bool recording) { recording_ = recording; }
    [[nodiscard]] std::size_t open_handles() const { return handles_.size(); }

    DosResult open_file(const char* name, std::uint8_t access) override;
    DosResult create_file(const char* name, std::uint8_t attribute) override;
    void close_file(std::uint16_t handle) override;
    DosResult read_file(std::uint16_t handle, std::span<std::uint8_t> buffer) override;
    DosResult write_file(std::uint16_t handle, std::span<const std::uint8_t> buffer) override;
    std::uint32_t move_file_pointer(std::uint16_t handle, std::uint8_t method,
                                    std::uint32_t offset) override;
    std::uint8_t dos_major_version() override;

  private:
    struct File {
        Bytes bytes;
        bool read_only = false;
    };
    struct Handle {
        std::string path;
        std::uint32_t position = 0;
        bool writable = false;
    };
    struct Fault {
        DosCall call;
        int nth;
        std::uint8_t code;
    };

    // The full upper-case path ("C:\PICS\X.PIC"), or a DOS error code.
    struct Resolved {
        std::string path;
        std::uint8_t error = 0;
    };
    [[nodiscard]] Resolved resolve(const std::string& name) const;
    std::optional<std::uint8_t> injected_fault(DosCall call);
    DosResult log(const DosCallRecord& record);
    std::uint16_t new_handle(const std::string& path, bool writable);

    std::map<std::string, File> files_;
    std::set<std::string> directories_;
    std::map<std::uint16_t, Handle> handles_;
    std::vector<Fault> faults_;
    std::map<DosCall, int> call_counts_;
    std::vector<DosCallRecord> calls_;
    bool recording_ = true;
    std::optional<std::uint64_t> free_bytes_;
    std::uint8_t dos_major_version_ = 5;
    std::size_t handle_limit_ = 15;
};

}  // namespace platform::sim
