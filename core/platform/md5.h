// MD5 digests (OpenSSL EVP) as lower-case hexadecimal text, for comparing files with the
// checksums package managers record. Not for anything that needs collision resistance.
// Plain functions; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbay::platform {

// The 32 lower-case hexadecimal digits of the bytes' MD5.
std::string md5Hex(std::string_view bytes);

// The MD5 of everything readable from the open descriptor, from its current offset, read in
// bounded chunks. Nothing when a read fails part-way. The descriptor stays open.
std::optional<std::string> md5HexOfDescriptor(int fd);

}  // namespace quillbay::platform
