// The digests archives keep of a file's bytes, by Nettle's hash functions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class DigestKind { SHA256, SHA1, MD5 };

// The kind a user names: "sha256", "sha1" or "md5".
std::optional<DigestKind> digest_kind_named(std::string_view name);
// "sha256", "sha1", "md5".
std::string_view digest_name(DigestKind kind);

// The digest of the whole open file `descriptor` from its first byte, in
// lower-case hex; errno in `error` when a read fails, and then nothing.
std::optional<std::string> file_digest(int descriptor, DigestKind kind, int& error);

// The bytes in lower-case hex, two digits each.
std::string hex_text(std::span<const std::uint8_t> bytes);
