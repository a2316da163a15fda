// The application's short synthesised sounds (scan start, each landed scan part, scan done,
// clean done, big clean done, tick) and their player. All 13 sounds are rendered once when
// the player is built; playing one hands it to one of four voices of a small mixer that an
// audio sink pulls from. ISoundFX is the seam the model plays through (tests record).
// Main thread only, except the mixer the sink pulls from, which has its own lock.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Quillbay/base/scheduler.h"

class QIODevice;

namespace quillbay {

class ISoundFX {
 public:
  struct Landed {
    int step = 0;  // a higher step is a higher note; clamped to 0 … 7 when played
    bool operator==(const Landed&) const = default;
  };
  struct ScanStart {
    bool operator==(const ScanStart&) const = default;
  };
  struct ScanDone {
    bool operator==(const ScanDone&) const = default;
  };
  struct CleanDone {
    bool operator==(const CleanDone&) const = default;
  };
  struct BigCleanDone {
    bool operator==(const BigCleanDone&) const = default;
  };
  struct Tick {
    bool operator==(const Tick&) const = default;
  };
  using Effect = std::variant<Landed, ScanStart, ScanDone, CleanDone, BigCleanDone, Tick>;

  virtual ~ISoundFX() = default;
  // Plays the effect when sounds are on; never reports an error.
  virtual void play(const Effect& effect) = 0;
};

// The file-name stem of an effect: "scanStart", "scanDone", "cleanDone", "bigCleanDone",
// "tick", or "landed" and the step's digit (step clamped to 0 … 7).
std::string soundEffectName(const ISoundFX::Effect& effect);
// The effect a name stands for (the names above; "landed" takes any whole number and is
// clamped), or nothing.
std::optional<ISoundFX::Effect> soundEffectFromName(std::string_view name);

class SoundMixer;

// Where the mixer's samples go: a QAudioSink on the default output, or nowhere when the
// machine has no output device. start() returns false when the sink could not start.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual bool start(SoundMixer& mixer) = 0;
};
// The default output: a QAudioSink pulling from the mixer, or a sink that discards
// everything when QMediaDevices has no default output.
std::unique_ptr<AudioOutput> makeDefaultAudioOutput();

class SoundFX final : public ISoundFX {
 public:
  static constexpr int sampleRate = 44100;
  static constexpr int voiceCount = 4;
  static constexpr float gain = 0.34f;
  // Two `landed` plays closer together than this (or exactly this) keep only the first.
  static constexpr double landedSpacing = 0.11;

  // Starts rendering every effect on a thread of its own (once per process; later players
  // share the samples; the first play or export waits for it). The output
  // starts on the first play with sound on; default:
  // makeDefaultAudioOutput(). Times come from Scheduler::main().
  explicit SoundFX(std::unique_ptr<AudioOutput> output = nullptr);
  ~SoundFX() override;

  // The process's player, built on first use.
  static SoundFX& shared();

  // True unless the user defaults hold the Boolean false under "soundEnabled" (a value of
  // another type counts as absent).
  static bool isEnabled();

  // Drops a `landed` within landedSpacing of the last accepted one (the drop happens
  // before the setting is read, so a silenced `landed` still counts); then, with sound
  // on, puts the effect on the next voice in turn, cutting off what that voice played.
  // An output that fails to start leaves the play silent; the next play tries again.
  void play(const Effect& effect) override;

  // Writes the 13 sounds as CAF files (LPCM 32-bit float, mono, 44,100 Hz) named
  // soundEffectName() + ".caf" into `folder`, each whole and atomically. A file that
  // cannot be written is skipped. Returns how many were written.
  int exportTo(const std::filesystem::path& folder) const;

  // The rendered samples of an effect (landed step clamped); never empty.
  const std::vector<float>& samples(const Effect& effect) const;
  // Which voice the next sound takes.
  int nextVoice() const { return nextVoice_; }
  // Whether the output has started.
  bool started() const { return started_; }
  SoundMixer& mixer() { return *mixer_; }

 private:
  // The process's rendered sounds, which outlive every mixer. The output (which pulls from
  // the mixer) is declared last so that it goes first.
  std::unique_ptr<SoundMixer> mixer_;
  std::unique_ptr<AudioOutput> output_;
  int nextVoice_ = 0;
  bool started_ = false;
  std::optional<Scheduler::Clock::time_point> lastLanded_;
};

// The QML face of SoundFX::shared().
class SoundQml : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Sound)
  QML_SINGLETON
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

 public:
  using QObject::QObject;
  bool enabled() const { return SoundFX::isEnabled(); }
  // Stores "soundEnabled" as a Boolean.
  void setEnabled(bool enabled);
  // Plays the effect of that name; an unknown name does nothing.
  Q_INVOKABLE void play(const QString& name);

 signals:
  void enabledChanged();
};

}  // namespace quillbay
