#include "Quillbay/theme/sound_fx.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QtQml>
#include <charconv>
#include <future>

#include "Quillbay/theme/caf_writer.h"
#include "Quillbay/theme/sound_mixer.h"
#include "Quillbay/theme/sound_synth.h"
#include "core/platform/atomic_file.h"
#include "core/platform/defaults.h"

namespace quillbay {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNames[] = {"scanStart", "scanDone", "cleanDone", "bigCleanDone",
                                       "tick"};
constexpr std::string_view kLanded = "landed";

// A QAudioSink on the default output. Without a default output there is nothing to play
// to: the mixer is left unread and start() succeeds, so playing stays silent and cheap.
class DefaultAudioOutput final : public AudioOutput {
 public:
  bool start(SoundMixer& mixer) override {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return true;
    QAudioFormat format;
    format.setSampleRate(SoundFX::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) {
      format.setSampleFormat(QAudioFormat::Int16);
      mixer.setSampleFormat(SoundMixer::SampleFormat::int16);
    }
    if (!mixer.isOpen()) mixer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    auto sink = std::make_unique<QAudioSink>(device, format);
    sink->start(&mixer);
    if (sink->error() != QAudio::NoError) return false;
    sink_ = std::move(sink);
    return true;
  }

 private:
  std::unique_ptr<QAudioSink> sink_;
};

using RenderedSounds = std::array<std::vector<float>, SoundSynth::soundCount>;

// Every sound, rendered once on a thread of its own as soon as a player exists (rendering
// takes about half a second: the interface thread must not wait for it) and kept for the
// life of the process (never destroyed, so a sink still pulling at exit reads valid
// samples).
std::shared_future<const RenderedSounds*> startRendering() {
  static const std::shared_future<const RenderedSounds*> sounds =
      std::async(std::launch::async, [] {
        auto* rendered = new RenderedSounds();
        for (int i = 0; i < SoundSynth::soundCount; ++i) {
          (*rendered)[static_cast<std::size_t>(i)] =
              SoundSynth::render(SoundSynth::score(SoundSynth::effectAt(i)));
        }
        return static_cast<const RenderedSounds*>(rendered);
      }).share();
  return sounds;
}

// The rendered sounds; waits for the rendering when it has not finished yet.
const RenderedSounds& renderedSounds() {
  return *startRendering().get();
}

}  // namespace

std::string soundEffectName(const ISoundFX::Effect& effect) {
  const int index = SoundSynth::soundIndex(effect);
  if (index < 5) return std::string(kNames[index]);
  return std::string(kLanded) + static_cast<char>('0' + (index - 5));
}

std::optional<ISoundFX::Effect> soundEffectFromName(std::string_view name) {
  for (int i = 0; i < 5; ++i) {
    if (name == kNames[i]) return SoundSynth::effectAt(i);
  }
  if (!name.starts_with(kLanded)) return std::nullopt;
  std::string_view digits = name.substr(kLanded.size());
  if (digits.starts_with('+')) return std::nullopt;
  int step = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), step);
  if (digits.empty() || end != digits.data() + digits.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) step = digits.starts_with('-') ? -1 : 8;
  return ISoundFX::Landed{step};
}

std::unique_ptr<AudioOutput> makeDefaultAudioOutput() {
  return std::make_unique<DefaultAudioOutput>();
}

SoundFX::SoundFX(std::unique_ptr<AudioOutput> output)
    : mixer_(std::make_unique<SoundMixer>(gain)),
      output_(output ? std::move(output) : makeDefaultAudioOutput()) {
  startRendering();
}

SoundFX::~SoundFX() = default;

SoundFX& SoundFX::shared() {
  // Never destroyed: the sink may still pull while the process exits.
  static SoundFX* instance = new SoundFX();
  return *instance;
}

bool SoundFX::isEnabled() {
  auto value = platform::DefaultsStore::standard().object("soundEnabled");
  return !(value && value->is_boolean() && !value->get<bool>());
}

void SoundFX::play(const Effect& effect) {
  if (std::holds_alternative<Landed>(effect)) {
    const auto now = Scheduler::main().now();
    if (lastLanded_ && secondsBetween(*lastLanded_, now) <= landedSpacing) return;
    lastLanded_ = now;
  }
  if (!isEnabled()) return;
  const std::vector<float>& buffer = samples(effect);
  if (!started_) {
    if (!output_->start(*mixer_)) return;
    started_ = true;
  }
  const int voice = nextVoice_;
  nextVoice_ = (nextVoice_ + 1) % voiceCount;
  mixer_->startVoice(voice, &buffer);
}

const std::vector<float>& SoundFX::samples(const Effect& effect) const {
  return renderedSounds()[static_cast<std::size_t>(SoundSynth::soundIndex(effect))];
}

int SoundFX::exportTo(const fs::path& folder) const {
  int written = 0;
  for (int i = 0; i < SoundSynth::soundCount; ++i) {
    const Effect effect = SoundSynth::effectAt(i);
    const fs::path file = folder / (soundEffectName(effect) + ".caf");
    if (platform::writeFileAtomically(file, CafWriter::bytes(samples(effect), sampleRate))) {
      ++written;
    }
  }
  return written;
}

void SoundQml::setEnabled(bool enabled) {
  const bool before = SoundFX::isEnabled();
  platform::DefaultsStore::standard().set("soundEnabled", enabled);
  if (before != SoundFX::isEnabled()) emit enabledChanged();
}

void SoundQml::play(const QString& name) {
  if (auto effect = soundEffectFromName(name.toStdString())) SoundFX::shared().play(*effect);
}

}  // namespace quillbay
