// The four voices the sounds play on, mixed into one stream that an audio sink pulls: each
// voice plays one rendered sound from its start, a new sound on a voice cuts off the old
// one, and the sum is scaled by the output gain and clipped to -1 … 1.
// Thread-safe: the sink reads on its own schedule while the main thread starts voices.
#pragma once

#include <QIODevice>
#include <array>
#include <cstddef>
#include <mutex>
#include <span>
#include <vector>

namespace quillbay {

class SoundMixer : public QIODevice {
  Q_OBJECT

 public:
  enum class SampleFormat { float32, int16 };
  static constexpr int voiceCount = 4;

  // Samples are mono at the rate they were rendered at.
  explicit SoundMixer(float gain, QObject* parent = nullptr);

  // The form readData() writes; float32 unless the device wants 16-bit integers.
  void setSampleFormat(SampleFormat format);

  // Plays `samples` (which must outlive the mixer) on `voice` from the start, cutting off
  // whatever it played.
  void startVoice(int voice, const std::vector<float>* samples);
  // What the voice plays now, or null when it is silent.
  const std::vector<float>* voiceSamples(int voice) const;

  // Mixes the next out.size() frames of all voices into `out` and moves them on.
  void mix(std::span<float> out);

  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override;

 protected:
  // Always fills the whole request (silence when nothing plays), so the sink never stops.
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  struct Voice {
    const std::vector<float>* samples = nullptr;
    std::size_t position = 0;
  };

  const float gain_;
  mutable std::mutex mutex_;
  std::array<Voice, voiceCount> voices_;         // guarded by mutex_
  SampleFormat format_ = SampleFormat::float32;  // guarded by mutex_
  std::vector<float> scratch_;                   // used only inside readData
};

}  // namespace quillbay
