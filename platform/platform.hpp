// The services the shared code asks of the machine it runs on: DOS files,
// the BIOS teletype with the PC speaker, the BIOS keyboard, and the PC
// hardware of the display path (platform/pc.hpp). Every call answers the way
// the DOS or BIOS service answers, error codes included, so the callers read
// the same results on the host, on the simulated PC and in tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// DOS error codes that the host and the simulated file system report.
inline constexpr std::uint8_t DOS_FILE_NOT_FOUND = 2;
inline constexpr std::uint8_t DOS_PATH_NOT_FOUND = 3;
inline constexpr std::uint8_t DOS_TOO_MANY_OPEN_FILES = 4;
inline constexpr std::uint8_t DOS_ACCESS_DENIED = 5;

// Access codes of DOS function 0x3D.
inline constexpr std::uint8_t ACCESS_READ = 0;
inline constexpr std::uint8_t ACCESS_READ_WRITE = 2;

// Methods of DOS function 0x42.
inline constexpr std::uint8_t SEEK_FROM_START = 0;
inline constexpr std::uint8_t SEEK_FROM_CURRENT = 1;
inline constexpr std::uint8_t SEEK_FROM_END = 2;

// How a copy from one open file to another ended (DosFiles::copy_bytes).
enum class CopyEnd : std::uint8_t {
    DONE,          // every byte copied
    SOURCE_ENDED,  // the source ended within a step
    READ_FAILED,   // a read was refused
    WRITE_FAILED,  // a write was refused
    DISK_FULL,     // a write was cut short
};

// What a DOS file call gives back: a handle or byte count when `error` is 0,
// otherwise the DOS error code (the carry flag was set).
struct DosResult {
    std::uint16_t value = 0;
    std::uint8_t error = 0;

    [[nodiscard]] bool ok() const { return error == 0; }
};

// The count CX of a read or write of `buffer`: DOS moves at most 65,535
// bytes in one call.
inline std::uint16_t dos_count(std::span<const std::uint8_t> buffer) {
    return static_cast<std::uint16_t>(std::min<std::size_t>(buffer.size(), UINT16_MAX));
}

// DOS file services (interrupt 0x21). Names are zero-terminated code page
// 850 bytes as the program holds them.
class DosFiles {
  public:
    virtual ~DosFiles() = default;

    // Function 0x3D: open an existing file with access code 0 or 2.
    virtual DosResult open_file(const char* name, std::uint8_t access) = 0;
    // Function 0x3C: create a file, or empty an existing one.
    virtual DosResult create_file(const char* name, std::uint8_t attribute) = 0;
    // Function 0x3E: the result is never examined.
    virtual void close_file(std::uint16_t handle) = 0;
    // Function 0x3F into `buffer` (DS:DX, and CX its size, see dos_count):
    // bytes read, fewer than asked at the end of the file.
    virtual DosResult read_file(std::uint16_t handle, std::span<std::uint8_t> buffer) = 0;
    // Function 0x40 from `buffer`: bytes written, fewer than asked when the
    // disk is full.
    virtual DosResult write_file(std::uint16_t handle, std::span<const std::uint8_t> buffer) = 0;
    // Function 0x42: the new position; callers never look for an error.
    virtual std::uint32_t move_file_pointer(std::uint16_t handle, std::uint8_t method,
                                            std::uint32_t offset) = 0;
    // Function 0x30: the major version number.
    virtual std::uint8_t dos_major_version() = 0;

    // Copies `count` bytes from the position of `source` to the position of
    // `target` by functions 0x3F and 0x40 in steps of `buffer`'s size
    // through `buffer`: a step is read whole, then written. The first step
    // is always taken, so a count of 0 reads and writes 0 bytes. A step the
    // source cannot fill is not written. A host may move the bytes in other
    // steps as long as the files end as these calls would leave them (on a
    // full disk: some first bytes of the ones to copy).
    virtual CopyEnd copy_bytes(std::uint16_t source, std::uint16_t target, std::uint32_t count,
                               std::span<std::uint8_t> buffer) {
        std::uint32_t remaining = count;
        do {
            const std::span<std::uint8_t> step =
                buffer.first(std::min<std::size_t>(remaining, dos_count(buffer)));
            const DosResult read = read_file(source, step);
            if (!read.ok()) {
                return CopyEnd::READ_FAILED;
            }
            if (read.value < step.size()) {
                return CopyEnd::SOURCE_ENDED;
            }
            const DosResult written = write_file(target, step);
            if (!written.ok()) {
                return CopyEnd::WRITE_FAILED;
            }
            if (written.value < step.size()) {
                return CopyEnd::DISK_FULL;
            }
            remaining -= static_cast<std::uint32_t>(step.size());
        } while (remaining != 0);
        return CopyEnd::DONE;
    }
};

// BIOS teletype output (interrupt 0x10, function 0x0E) and the PC speaker.
class Console {
  public:
    virtual ~Console() = default;

    // One byte on page 0; CR, LF, backspace and bell act as on the screen.
    virtual void put_char(std::uint8_t byte) = 0;
    // One tone: timer 2 loaded with `timer_divisor`, held for `wait_loops`
    // turns of a busy loop, then the speaker is given its old state back.
    virtual void sound_beep(std::uint16_t timer_divisor, std::uint16_t wait_loops) = 0;
};

// The one way a key wait may end a run instead of answering: the window it
// waits in was closed, or what it does in place of waiting (writing the
// picture shown) failed. The run closes the source, puts the screen back
// into text mode and gives it to its caller, which says why. `reason` is
// empty when the user ended the run.
struct EndOfRun {
    std::string reason;
};

// The Enter key as the BIOS keyboard gives it: scan code 0x1C, character
// code 0x0D.
inline constexpr std::uint16_t ENTER_KEY = 0x1C0D;

// BIOS keyboard (interrupt 0x16, function 0x00).
class Keyboard {
  public:
    virtual ~Keyboard() = default;

    // Waits for a key and gives AX: scan code in the high byte, character
    // code in the low byte (0 for keys without one). May throw EndOfRun,
    // and nothing else.
    virtual std::uint16_t read_key() = 0;
};

// The machine one run talks to. The PC hardware (platform/pc.hpp) is the
// display run's alone.
struct Platform {
    DosFiles& files;
    Console& console;
    Keyboard& keyboard;
};

}  // namespace platform
