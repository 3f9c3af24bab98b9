// SPDX-License-Identifier: MIT
// The C++ face of libvistaloom: the C interface with owning types and
// exceptions. Everything here is inline over vistaloom.h, so a program
// depends on the library's C symbols alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "vistaloom/vistaloom.h"

namespace vistaloom {

// A failed call: its status and text.
class Error : public std::runtime_error {
  public:
    explicit Error(const VlError& error) : std::runtime_error(error.text), status_(error.status) {}
    [[nodiscard]] VlStatus status() const { return status_; }

  private:
    VlStatus status_;
};

namespace detail {

inline void check(VlStatus status, const VlError& error) {
    if (status != VL_OK) {
        throw Error(error);
    }
}

}  // namespace detail

// One screen, owned.
class Screen {
  public:
    explicit Screen(VlScreen* screen) : screen_(screen) {}
    ~Screen() { vl_screen_free(screen_); }
    Screen(Screen&& other) noexcept : screen_(std::exchange(other.screen_, nullptr)) {}
    Screen& operator=(Screen&& other) noexcept {
        std::swap(screen_, other.screen_);
        return *this;
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    [[nodiscard]] int width() const { return static_cast<int>(screen_->width); }
    [[nodiscard]] int height() const { return static_cast<int>(screen_->height); }
    // width() * height() colour indices, line by line.
    [[nodiscard]] std::span<const std::uint8_t> pixels() const {
        return {screen_->pixels, std::size_t{screen_->width} * screen_->height};
    }
    [[nodiscard]] int colour_count() const { return static_cast<int>(screen_->colour_count); }
    // colour_count() red, green, blue triples.
    [[nodiscard]] std::span<const std::uint8_t> palette() const {
        return {screen_->palette, std::size_t{screen_->colour_count} * 3};
    }
    [[nodiscard]] int aspect_across() const { return static_cast<int>(screen_->aspect_across); }
    [[nodiscard]] int aspect_down() const { return static_cast<int>(screen_->aspect_down); }
    [[nodiscard]] std::uint32_t record_offset() const { return screen_->record_offset; }
    // "640x350 16 colours", as reelview names the mode.
    [[nodiscard]] std::string mode() const {
        return std::to_string(width()) + "x" + std::to_string(height()) + " " +
               std::to_string(colour_count()) + " colours";
    }

  private:
    VlScreen* screen_;
};

// An open capture or picture file.
class File {
  public:
    static File open(const char* path) {
        VlError error{};
        VlFile* file = nullptr;
        detail::check(vl_open_path(path, &file, &error), error);
        return File(file);
    }
    static File open_fd(int fd) {
        VlError error{};
        VlFile* file = nullptr;
        detail::check(vl_open_fd(fd, &file, &error), error);
        return File(file);
    }
    static File open_memory(std::span<const std::uint8_t> bytes) {
        VlError error{};
        VlFile* file = nullptr;
        detail::check(vl_open_memory(bytes.data(), bytes.size(), &file, &error), error);
        return File(file);
    }

    ~File() { vl_close(file_); }
    File(File&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
    File& operator=(File&& other) noexcept {
        std::swap(file_, other.file_);
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    [[nodiscard]] std::size_t record_count() const { return vl_record_count(file_); }
    // Throws Error, with VL_ERROR_NOT_SHOWN and the program's message where
    // the hardware refuses the picture.
    [[nodiscard]] Screen screen(std::size_t record, VlHardware hardware = VL_HARDWARE_DEFAULT,
                                unsigned flags = 0) {
        VlError error{};
        VlScreen* screen = nullptr;
        detail::check(vl_screen_get(file_, record, hardware, flags, &screen, &error), error);
        return Screen(screen);
    }

  private:
    explicit File(VlFile* file) : file_(file) {}
    VlFile* file_;
};

}  // namespace vistaloom
