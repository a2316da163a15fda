/*
 * Builds a whole CAF file in memory by appending fields to one string in file order. Nothing is
 * patched afterwards, so the chunk sizes are computed from the sample count before the samples are
 * written.
 */
#include "Quillbay/theme/caf_writer.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace quillbay::CafWriter {

namespace {

// CAF headers are big-endian whatever the samples are.
template <class T>
void putBig(std::string& out, T value) {
  // The highest byte goes first: a 16-bit 1 becomes 00 01.
  for (int shift = (sizeof(T) - 1) * 8; shift >= 0; shift -= 8) {
    out += static_cast<char>((static_cast<std::uint64_t>(value) >> shift) & 0xFF);
  }
}

void putTag(std::string& out, const char (&tag)[5]) {
  out.append(tag, 4);
}

constexpr std::uint32_t kFlagIsFloat = 1;
constexpr std::uint32_t kFlagIsLittleEndian = 2;

}  // namespace

std::string bytes(std::span<const float> samples, double sampleRate) {
  std::string out;
  // 68 is 8 bytes of file header, 44 of "desc" chunk and 16 of "data" chunk before the samples.
  out.reserve(68 + samples.size() * 4);
  putTag(out, "caff");
  putBig<std::uint16_t>(out, 1);  // version
  putBig<std::uint16_t>(out, 0);  // flags

  putTag(out, "desc");
  putBig<std::int64_t>(out, 32);
  putBig(out, std::bit_cast<std::uint64_t>(sampleRate));
  putTag(out, "lpcm");
  putBig<std::uint32_t>(out, kFlagIsFloat | kFlagIsLittleEndian);
  putBig<std::uint32_t>(out, 4);   // bytes per packet
  putBig<std::uint32_t>(out, 1);   // frames per packet
  putBig<std::uint32_t>(out, 1);   // channels
  putBig<std::uint32_t>(out, 32);  // bits per channel

  putTag(out, "data");
  // The size includes the edit count: 3 samples give 16.
  putBig<std::int64_t>(out, static_cast<std::int64_t>(4 + samples.size() * 4));
  putBig<std::uint32_t>(out, 0);  // edit count
  for (float sample : samples) {
    const auto word = std::bit_cast<std::uint32_t>(sample);
    // Lowest byte first, as kFlagIsLittleEndian declares.
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((word >> shift) & 0xFF);
  }
  return out;
}

}  // namespace quillbay::CafWriter
