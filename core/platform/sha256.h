// SHA-256 digests (the processor's SHA instructions, else OpenSSL EVP): of a byte string, of a file
// streamed in chunks, and an incremental hasher for callers that feed their input piece by piece.
// The free functions are thread-safe; one Sha256 object must not be fed from two threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace quillbay::platform {

// The 32 bytes of a digest, in order. Its text form is hexString (core/scan/disk_usage.h).
using Sha256Digest = std::array<std::uint8_t, 32>;

// An incremental hasher: update() any number of times, then finish() once.
class Sha256 {
 public:
  // Throws std::bad_alloc when OpenSSL cannot set up a context.
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // Feeds more input. Feeding nothing is fine. A moved-from hasher must not be used.
  void update(std::string_view bytes);
  void update(std::span<const std::uint8_t> bytes);
  // The digest of everything fed so far. The hasher starts afresh afterwards.
  Sha256Digest finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The digest of the bytes.
Sha256Digest sha256(std::string_view bytes);
Sha256Digest sha256(std::span<const std::uint8_t> bytes);

// The digest of a file's whole content, read in bounded chunks (never whole into memory).
// Nothing when the file cannot be opened or a read fails part-way; an empty file is fine.
std::optional<Sha256Digest> sha256OfFile(const std::filesystem::path& path);

}  // namespace quillbay::platform
