/*
 * Adds the playing voices' samples into one stream of floats and delivers it as bytes in the
 * chosen format. startVoice() only points a voice at a sample vector and rewinds it; each read
 * then runs readData(), which calls mix() to add up, advance and release the voices. One mutex
 * covers voices and format.
 */
#include "Quillbay/theme/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quillbay {

SoundMixer::SoundMixer(float gain, QObject* parent) : QIODevice(parent), gain_(gain) {}

void SoundMixer::setSampleFormat(SampleFormat format) {
  std::lock_guard lock(mutex_);
  format_ = format;
}

void SoundMixer::startVoice(int voice, const std::vector<float>* samples) {
  if (voice < 0 || voice >= voiceCount) return;
  std::lock_guard lock(mutex_);
  voices_[static_cast<std::size_t>(voice)] = {samples, 0};
}

const std::vector<float>* SoundMixer::voiceSamples(int voice) const {
  if (voice < 0 || voice >= voiceCount) return nullptr;
  std::lock_guard lock(mutex_);
  const Voice& v = voices_[static_cast<std::size_t>(voice)];
  return v.samples && v.position < v.samples->size() ? v.samples : nullptr;
}

void SoundMixer::mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  std::lock_guard lock(mutex_);
  for (Voice& voice : voices_) {
    if (!voice.samples) continue;
    const std::size_t left =
        voice.samples->size() - std::min(voice.position, voice.samples->size());
    const std::size_t count = std::min(left, out.size());
    for (std::size_t i = 0; i < count; ++i) out[i] += (*voice.samples)[voice.position + i];
    voice.position += count;
    // Releases a finished voice, so later mixes skip it.
    if (voice.position >= voice.samples->size()) voice = {};
  }
  // Clipping comes after the gain: four voices near 1.0 at a gain of 0.34 sum to about 1.36 and
  // are cut to 1.
  for (float& sample : out) sample = std::clamp(sample * gain_, -1.0f, 1.0f);
}

qint64 SoundMixer::bytesAvailable() const {
  // An endless stream: there is always another period of (possibly silent) samples.
  return QIODevice::bytesAvailable() + (1 << 16);
}

qint64 SoundMixer::readData(char* data, qint64 maxSize) {
  SampleFormat format;
  {
    // Held only for this copy, because mix() locks the same non-recursive mutex and would
    // deadlock.
    std::lock_guard lock(mutex_);
    format = format_;
  }
  const std::size_t width = format == SampleFormat::float32 ? sizeof(float) : sizeof(std::int16_t);
  // Whole samples only: 10 bytes hold two floats, and 8 is returned.
  const std::size_t frames = static_cast<std::size_t>(maxSize) / width;
  scratch_.resize(frames);
  mix(scratch_);
  if (format == SampleFormat::float32) {
    std::memcpy(data, scratch_.data(), frames * width);
  } else {
    for (std::size_t i = 0; i < frames; ++i) {
      const auto value = static_cast<std::int16_t>(std::lround(scratch_[i] * 32767.0f));
      std::memcpy(data + i * width, &value, width);
    }
  }
  return static_cast<qint64>(frames * width);
}

}  // namespace quillbay
