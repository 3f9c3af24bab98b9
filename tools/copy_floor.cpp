// The floor of reelsnip: a bare copier that makes the same files from a
// capture whose records are all one length, and nothing else. It cuts
// SOURCE into COUNT equal parts TARGET01.PIC, TARGET02.PIC, ..., each made
// new (O_CREAT | O_EXCL) and written in blocks of up to a megabyte read
// from the source at its position: no names looked up, no locks, no
// console. The benchmark times it beside reelsnip and cp.
// Usage: copy_floor SOURCE COUNT TARGET
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t BLOCK_BYTES = std::size_t{1} << 20;

bool write_all(int descriptor, const char* bytes, std::size_t count) {
    while (count != 0) {
        const ssize_t put = ::write(descriptor, bytes, count);
        if (put <= 0) {
            return false;
        }
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: copy_floor SOURCE COUNT TARGET\n", stderr);
        return 2;
    }
    const int source = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    const long count = std::strtol(argv[2], nullptr, 10);
    if (source < 0 || ::fstat(source, &info) != 0 || count < 1 || count > 99) {
        std::perror(argv[1]);
        return 1;
    }
    const auto part = static_cast<std::size_t>(info.st_size) / static_cast<std::size_t>(count);
    std::vector<char> block(std::min(part, BLOCK_BYTES));
    off_t at = 0;
    for (long number = 1; number <= count; ++number) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%02ld.PIC", number);
        const std::string name = std::string(argv[3]) + suffix;
        const int target =
            ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_CREAT | O_EXCL, 0666);
        if (target < 0) {
            std::perror(name.c_str());
            return 1;
        }
        for (std::size_t left = part; left != 0;) {
            const std::size_t wanted = std::min(left, block.size());
            const ssize_t got = ::pread(source, block.data(), wanted, at);
            if (got <= 0 || !write_all(target, block.data(), static_cast<std::size_t>(got))) {
                std::perror(name.c_str());
                return 1;
            }
            at += got;
            left -= static_cast<std::size_t>(got);
        }
        ::close(target);
    }
    return 0;
}
