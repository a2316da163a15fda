// Core Audio Format files of mono 32-bit float samples: the file header, a "desc" chunk
// (linear PCM, little-endian float, one channel) and a "data" chunk. Pure; thread-safe.
#pragma once

#include <span>
#include <string>

namespace quillbay::CafWriter {

// The bytes of a CAF file holding the samples at `sampleRate` frames per second.
std::string bytes(std::span<const float> samples, double sampleRate);

}  // namespace quillbay::CafWriter
