/*
 * Computes SHA-256 in one of two ways, fixed when a Sha256 is constructed: compress() with the
 * processor's SHA instructions, or a libcrypto context. State::context records the choice, and
 * while it is null the words, pending bytes and total carry the hash. Input passes from update()
 * to feed(), which compresses whole blocks and keeps the remainder; finish() takes the digest and
 * restarts the state. The free functions each drive one local hasher through that same sequence.
 */
#include "core/platform/sha256.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "core/platform/evp_digest.h"

namespace quillbay::platform {

namespace {

constexpr std::size_t kBlock = 64;

#if defined(__x86_64__)

// SHA-256 with the processor's SHA instructions: as fast as libcrypto's, and a short search
// never pays for loading libcrypto (several milliseconds, more than its hashing).
bool hasShaInstructions() {
  // The static local runs CPUID once, on the first call, and its initialisation is thread-safe.
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // A processor that lacks the queried leaf counts as having no SHA instructions. All three
    // features are required because compress() is compiled for all three, and running it without
    // one could raise an illegal instruction.
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & (1u << 29));
  }();
  return has;
}

// The 16-byte alignment is required by the aligned load _mm_load_si128 in compress().
alignas(16) constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Runs the compression over `blocks` 64-byte blocks. Four rounds a step; the message
// schedule lives in four registers, each refilled from the other three.
__attribute__((target("sha,sse4.1,ssse3"))) void compress(std::uint32_t* state,
                                                          const std::uint8_t* data,
                                                          std::size_t blocks) {
  // SHA-256 reads its words big-endian: this mask reverses the bytes in each 32-bit lane, so the
  // bytes 01 02 03 04 become 0x01020304.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  // The instructions want the state as ABEF and CDGH.
  __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  __m128i cdgh =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  __m128i abef = _mm_alignr_epi8(tmp, cdgh, 8);
  cdgh = _mm_blend_epi16(cdgh, tmp, 0xF0);

  for (; blocks > 0; --blocks, data += kBlock) {
    // The state from before the block is added back after its 64 rounds, so it has to be kept.
    const __m128i abefBefore = abef, cdghBefore = cdgh;
    __m128i w[4];
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
      // Steps 0 to 3 load the block's 16 words; later steps use registers already refilled by the
      // schedule code below.
      if (i < 4)
        w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)),
                                byteSwap);
      __m128i message =
          _mm_add_epi32(w[i % 4], _mm_load_si128(reinterpret_cast<const __m128i*>(kRound + 4 * i)));
      // Each instruction does two rounds with the low two words of `message`. The result is the
      // new ABEF while the old ABEF becomes the new CDGH, so the two variables swap roles here and
      // swap back at the second call, with no moves between them.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
      // Finishes the four words for step i + 1: step 3 makes words 16 to 19, step 14 makes words
      // 60 to 63. The alignr picks the words seven places back, for step 3 words 9 to 12.
      if (i >= 3 && i <= 14) {
        __m128i& next = w[(i + 1) % 4];
        next = _mm_add_epi32(next, _mm_alignr_epi8(w[i % 4], w[(i + 3) % 4], 4));
        next = _mm_sha256msg2_epu32(next, w[i % 4]);
      }
      // Brings the upper two words down for the second pair of rounds.
      message = _mm_shuffle_epi32(message, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
      // Starts the refill that is finished two steps later. It overwrites w[(i + 3) % 4], which
      // the alignr above still needs unchanged, so it must come after it.
      if (i >= 1 && i <= 12) w[(i + 3) % 4] = _mm_sha256msg1_epu32(w[(i + 3) % 4], w[i % 4]);
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }

  // Undoes the ABEF and CDGH arrangement, so that `state` holds A to H in order again.
  tmp = _mm_shuffle_epi32(abef, 0x1B);
  cdgh = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(tmp, cdgh, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(cdgh, tmp, 8));
}

#else

// With this answer the constructor always sets up a libcrypto context, so the empty compress()
// below is there to compile and is never reached.
bool hasShaInstructions() {
  return false;
}
void compress(std::uint32_t*, const std::uint8_t*, std::size_t) {}

#endif

constexpr std::array<std::uint32_t, 8> kInitial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

}  // namespace

// Without the processor's SHA instructions the digest comes from libcrypto.
struct Sha256::State {
  EVP_MD_CTX* context = nullptr;
  std::array<std::uint32_t, 8> words = kInitial;
  std::array<std::uint8_t, kBlock> pending{};
  // Stays below kBlock between calls, which digest() relies on when it places the 0x80 byte after
  // the pending bytes.
  std::size_t pendingSize = 0;
  // Counts bytes since the last restart, on the path without a context only.
  std::uint64_t total = 0;
  ~State() { evp::freeContext(context); }

  void restart() {
    if (context) {
      if (!evp::start(context, evp::Algorithm::sha256)) throw std::bad_alloc();
      return;
    }
    words = kInitial;
    pendingSize = 0;
    total = 0;
  }

  void feed(const std::uint8_t* bytes, std::size_t size) {
    if (context) {
      evp::update(context, bytes, size);
      return;
    }
    total += size;
    if (pendingSize > 0) {
      // Tops up the waiting block first. With 60 bytes pending and 10 arriving, 4 complete the
      // block and 6 go on; with only 2 arriving, 62 wait and nothing is compressed.
      const std::size_t taken = std::min(size, kBlock - pendingSize);
      std::memcpy(pending.data() + pendingSize, bytes, taken);
      pendingSize += taken;
      bytes += taken;
      size -= taken;
      if (pendingSize < kBlock) return;
      compress(words.data(), pending.data(), 1);
      pendingSize = 0;
    }
    // Whole blocks are compressed straight from the caller's memory. For 150 bytes that is two
    // blocks, and the last 22 are kept; below 64 bytes the block count is 0 and the call does
    // nothing.
    compress(words.data(), bytes, size / kBlock);
    const std::size_t rest = size % kBlock;
    std::memcpy(pending.data(), bytes + size - rest, rest);
    pendingSize = rest;
  }

  // Compresses the padding into `words`, so the state cannot go on being fed until restart() has
  // run.
  Sha256Digest digest() {
    Sha256Digest out{};
    if (context) {
      evp::finish(context, out.data());
      return out;
    }
    const std::uint64_t bits = total * 8;
    std::array<std::uint8_t, 2 * kBlock> tail{};
    std::memcpy(tail.data(), pending.data(), pendingSize);
    tail[pendingSize] = 0x80;
    // The padding needs 9 bytes: the 0x80 marker and an 8-byte length. With 55 bytes pending it
    // fits one block (64); with 56 it needs 65, so a second block is used.
    const std::size_t length = pendingSize + 9 <= kBlock ? kBlock : 2 * kBlock;
    // The bit count is stored big-endian, its lowest byte last.
    for (int i = 0; i < 8; ++i) tail[length - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    compress(words.data(), tail.data(), length / kBlock);
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 4; ++j)
        out[4 * i + j] = static_cast<std::uint8_t>(words[i] >> (24 - 8 * j));
    return out;
  }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  // The member initialisers have already prepared this path, so no restart is needed.
  if (hasShaInstructions()) return;
  state_->context = evp::newContext();
  if (!state_->context) throw std::bad_alloc();
  // Here restart() performs the first start of the new context, which update() and finish() depend
  // on.
  state_->restart();
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::string_view bytes) {
  // An empty view may hold a null pointer, which feed() must not hand to memcpy even for zero
  // bytes.
  if (!bytes.empty())
    state_->feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void Sha256::update(std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) state_->feed(bytes.data(), bytes.size());
}

Sha256Digest Sha256::finish() {
  const Sha256Digest digest = state_->digest();
  state_->restart();
  return digest;
}

Sha256Digest sha256(std::string_view bytes) {
  Sha256 hasher;
  hasher.update(bytes);
  return hasher.finish();
}

Sha256Digest sha256(std::span<const std::uint8_t> bytes) {
  Sha256 hasher;
  hasher.update(bytes);
  return hasher.finish();
}

std::optional<Sha256Digest> sha256OfFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Sha256 hasher;
  // 1 MiB keeps the syscall count low without holding much memory per worker.
  std::vector<std::uint8_t> buffer(1 << 20);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      // A read interrupted by a signal is repeated; other errors give up the digest, so a partial
      // one is never returned.
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    hasher.update(std::span<const std::uint8_t>(buffer.data(), static_cast<size_t>(n)));
  }
  ::close(fd);
  return hasher.finish();
}

}  // namespace quillbay::platform
