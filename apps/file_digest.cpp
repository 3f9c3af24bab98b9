/*
 * Hashes an open file with Nettle and gives the digest as hex text. One table ties each DigestKind
 * to its name and hash function, and the name lookups and the hashing all go through it, so a new
 * kind needs an enumerator and a row there. file_digest feeds the file to the hash block by block,
 * so its memory use does not grow with the file.
 */
#include "apps/file_digest.hpp"

#include <nettle/nettle-meta.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace {

struct NamedDigest {
    DigestKind kind;
    std::string_view name;
    const nettle_hash* hash;
};

const std::array<NamedDigest, 3>& named_digests() {
    static const std::array<NamedDigest, 3> digests{{
        {DigestKind::SHA256, "sha256", &nettle_sha256},
        {DigestKind::SHA1, "sha1", &nettle_sha1},
        {DigestKind::MD5, "md5", &nettle_md5},
    }};
    return digests;
}

const NamedDigest& named(DigestKind kind) {
    for (const NamedDigest& digest : named_digests()) {
        if (digest.kind == kind) {
            return digest;
        }
    }
    // A kind without a row falls back to the first one, SHA-256, so the order of the table matters
    // here.
    return named_digests().front();
}

constexpr std::size_t READ_BYTES = 256 * 1024;

}  // namespace

std::optional<DigestKind> digest_kind_named(std::string_view name) {
    for (const NamedDigest& digest : named_digests()) {
        if (digest.name == name) {
            return digest.kind;
        }
    }
    return std::nullopt;
}

std::string_view digest_name(DigestKind kind) {
    return named(kind).name;
}

std::optional<std::string> file_digest(int descriptor, DigestKind kind, int& error) {
    const nettle_hash& hash = *named(kind).hash;
    std::vector<std::uint8_t> context(hash.context_size);
    hash.init(context.data());
    std::vector<std::uint8_t> bytes(READ_BYTES);
    off_t offset = 0;
    for (;;) {
        // pread is given its own offset, so the descriptor's file position is neither used nor
        // moved. The descriptor must be seekable: a pipe fails here with ESPIPE.
        const ssize_t got = ::pread(descriptor, bytes.data(), bytes.size(), offset);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        hash.update(context.data(), static_cast<std::size_t>(got), bytes.data());
        offset += got;
    }
    std::vector<std::uint8_t> digest(hash.digest_size);
    hash.digest(context.data(), digest.size(), digest.data());
    return hex_text(digest);
}

std::string hex_text(std::span<const std::uint8_t> bytes) {
    static constexpr std::string_view HEX = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        // The high digit comes first: 0xA7 gives HEX[10], 'a', then HEX[7], '7'.
        text += HEX[byte >> 4];
        text += HEX[byte & 0x0F];
    }
    return text;
}
