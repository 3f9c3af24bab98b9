// A small file system of a test's own, so that a disk really fills up: a
// tmpfs mounted at a folder, which needs root. Without root, or where root
// may not mount (a container without CAP_SYS_ADMIN), `skip_reason` says why.
#pragma once

#include <filesystem>
#include <string>

namespace fixture {

class SmallDisk {
  public:
    // Makes the folder `where` and mounts a tmpfs of `kilobytes` there.
    SmallDisk(const std::filesystem::path& where, int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when the disk is mounted; otherwise why the test is skipped.
    [[nodiscard]] const std::string& skip_reason() const { return skip_reason_; }

  private:
    std::filesystem::path where_;
    bool mounted_ = false;
    std::string skip_reason_;
};

}  // namespace fixture
