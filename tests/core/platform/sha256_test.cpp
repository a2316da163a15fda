/*
 * Checks the SHA-256 code against known digests, against libcrypto, and against itself when the
 * input arrives in pieces or from a file. The known digests anchor three inputs, and libcrypto
 * serves as the reference for every length from 0 to 1100 bytes. Tests that feed pieces reuse one
 * hasher, which works because finish() returns the digest and resets the state.
 */
#include "core/platform/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "core/platform/evp_digest.h"
#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {

// Local hex text for readable expectations (the product's own lives elsewhere).
std::string hex(const Sha256Digest& digest) {
  std::string out;
  // Two digits and the terminating null. The padding matters: byte 10 must give "0a", not "a".
  char buf[3];
  for (auto byte : digest) {
    std::snprintf(buf, sizeof buf, "%02x", byte);
    out += buf;
  }
  return out;
}

constexpr const char* kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr const char* kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* kMillionA =
    "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";

TEST(Sha256, KnownVectors) {
  EXPECT_EQ(hex(sha256("")), kEmpty);
  EXPECT_EQ(hex(sha256("abc")), kAbc);
  EXPECT_EQ(hex(sha256(std::string(1'000'000, 'a'))), kMillionA);
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(hex(sha256(std::span<const std::uint8_t>(abc))), kAbc);
}

TEST(Sha256, IncrementalFeedingMatchesOneShot) {
  Sha256 hasher;
  hasher.update("a");
  // An empty piece must leave the state as it was.
  hasher.update("");
  hasher.update(std::string_view("bc"));
  EXPECT_EQ(hex(hasher.finish()), kAbc);
  // finish() starts afresh.
  EXPECT_EQ(hex(hasher.finish()), kEmpty);
  hasher.update("abc");
  // The move happens in mid-message, so the bytes fed before it must travel with the state.
  Sha256 moved = std::move(hasher);
  EXPECT_EQ(hex(moved.finish()), kAbc);
}

// libcrypto's digest of the bytes, for comparison.
Sha256Digest libcryptoDigest(std::string_view bytes) {
  EVP_MD_CTX* context = evp::newContext();
  Sha256Digest digest{};
  // If libcrypto cannot start, the digest stays zeroed and the comparison in the caller fails
  // visibly.
  if (context && evp::start(context, evp::Algorithm::sha256)) {
    evp::update(context, bytes.data(), bytes.size());
    evp::finish(context, digest.data());
  }
  evp::freeContext(context);
  return digest;
}

// Every length around the block and padding boundaries, fed whole and in uneven pieces.
TEST(Sha256, AgreesWithLibcryptoAtEveryLengthAndPiecing) {
  // The fixed seed repeats the same bytes and piece sizes on each run, so a failing length can be
  // reproduced.
  std::mt19937 random(7);
  std::string bytes;
  for (int i = 0; i < 1100; ++i) bytes += static_cast<char>(random());
  Sha256 hasher;
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    const std::string_view input(bytes.data(), length);
    const Sha256Digest expected = libcryptoDigest(input);
    ASSERT_EQ(sha256(input), expected) << length;
    for (std::size_t at = 0; at < length;) {
      // Pieces of 1 to 150 bytes, cut to what is left, meet the 64-byte blocks at changing
      // offsets, and the larger ones span more than two blocks.
      const std::size_t piece = std::min<std::size_t>(length - at, 1 + random() % 150);
      hasher.update(input.substr(at, piece));
      at += piece;
    }
    // finish() also readies the hasher for the next length. At length 0 nothing was fed, and the
    // digest is that of empty input.
    ASSERT_EQ(hasher.finish(), expected) << length;
  }
}

TEST(Sha256, FilesAreHashedInChunks) {
  test::TempHome home;
  EXPECT_EQ(hex(*sha256OfFile(home.file("empty", ""))), kEmpty);
  EXPECT_EQ(hex(*sha256OfFile(home.file("abc", "abc"))), kAbc);
  // Larger than one read, and not a multiple of it.
  std::string big;
  // The running numbers make the content differ from place to place, so a chunk that is lost,
  // repeated or swapped changes the digest.
  for (int i = 0; big.size() < 2'500'007; ++i) big += std::to_string(i) + ',';
  EXPECT_EQ(sha256OfFile(home.file("big", big)), sha256(big));
  EXPECT_EQ(hex(*sha256OfFile(home.file("million", std::string(1'000'000, 'a')))), kMillionA);
}

TEST(Sha256, UnreadableFilesGiveNothing) {
  test::TempHome home;
  // Failure is an empty optional rather than the digest of empty text, so callers can tell a
  // missing file from an empty one.
  EXPECT_FALSE(sha256OfFile(home.path("missing")));
  EXPECT_FALSE(sha256OfFile(home.folder("folder")));  // opens, but reading fails
}

}  // namespace
}  // namespace quillbay::platform
