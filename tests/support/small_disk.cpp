/*
 * Mounts a size-limited tmpfs for a test, or records why it could not.
 */
#include "tests/support/small_disk.hpp"

#include <sys/mount.h>
#include <unistd.h>

namespace fixture {

SmallDisk::SmallDisk(const std::filesystem::path& where, int kilobytes) : where_(where) {
    if (::geteuid() != 0) {
        skip_reason_ =
            "mounting a small tmpfs to fill up needs root; run the tests as root to see a real "
            "full disk";
        return;
    }
    std::filesystem::create_directory(where_);
    const std::string size = "size=" + std::to_string(kilobytes) + "k";
    mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, size.c_str()) == 0;
    if (!mounted_) {
        skip_reason_ =
            "this machine does not let root mount a tmpfs (a container without CAP_SYS_ADMIN?)";
    }
}

// Unmounts just what this object mounted and leaves the folder. It must run before an enclosing
// TempFolder is destroyed, as a mount point cannot be removed.
SmallDisk::~SmallDisk() {
    if (mounted_) {
        ::umount(where_.c_str());
    }
}

}  // namespace fixture
