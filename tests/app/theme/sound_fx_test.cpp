/*
 * Checks the sound effects from score to speaker: the synth turns an effect into a score and then
 * into samples, the player picks a mixer voice for them, and the mixer sums the voices into output
 * bytes. Most player tests swap the audio device for a fake that never pulls samples, so a voice
 * keeps its buffer until another sound takes it. Time comes from a manual scheduler and the on/off
 * switch from the shared defaults store. The last part exports the sounds and reads them back with
 * a small parser written here, independent of the exporter.
 */
#include "Quillbay/theme/sound_fx.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

#include "Quillbay/theme/sound_mixer.h"
#include "Quillbay/theme/sound_synth.h"
#include "core/platform/atomic_file.h"
#include "core/platform/defaults.h"
#include "tests/app/support/manual_scheduler.h"
#include "tests/app/support/recording_sound_fx.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using FX = ISoundFX;

// An output that starts (or fails to) as told and counts the attempts.
class FakeOutput final : public AudioOutput {
 public:
  // The list needs at least one result, because start() falls back on its last entry.
  explicit FakeOutput(std::vector<bool> results = {true}) : results_(std::move(results)) {}
  bool start(SoundMixer&) override {
    // Once the list runs out the last result repeats: with {false, true} the first attempt fails
    // and the second and all later ones succeed.
    bool result = results_[std::min(attempts_, results_.size() - 1)];
    ++attempts_;
    return result;
  }
  std::size_t attempts() const { return attempts_; }

 private:
  std::vector<bool> results_;
  std::size_t attempts_ = 0;
};

struct Player {
  explicit Player(std::vector<bool> results = {true}) {
    auto fake = std::make_unique<FakeOutput>(std::move(results));
    // The raw pointer is taken before the move, which leaves `fake` null. The player owns the
    // output from then on, so `output` may be used only while `fx` lives.
    output = fake.get();
    fx = std::make_unique<SoundFX>(std::move(fake));
  }
  FakeOutput* output;
  std::unique_ptr<SoundFX> fx;
};

class SoundFXTest : public ::testing::Test {
 protected:
  // Both members exist before a test body makes its player and outlive it. The scheduler is not
  // handed to the player, yet advancing it moves the clock that spaces the landed sounds.
  test::TempHome home;
  testing::ManualScheduler scheduler;
};

TEST(SoundSynth, FrameCountsFollowTheLatestNoteStart) {
  // The counts are exact, so a change in rounding shows too. At 44100 frames a second the tick's
  // 3969 frames last 0.09 s, while the landed sounds' 61739 are one frame short of 1.4 s (61740).
  struct Case {
    FX::Effect effect;
    int frames;
  } cases[] = {
      {FX::ScanStart{}, 66591},     {FX::ScanDone{}, 72324}, {FX::CleanDone{}, 71001},
      {FX::BigCleanDone{}, 101429}, {FX::Landed{0}, 61739},  {FX::Landed{7}, 61739},
      {FX::Tick{}, 3969},
  };
  for (const auto& c : cases) {
    auto score = SoundSynth::score(c.effect);
    EXPECT_EQ(SoundSynth::frameCount(score), c.frames) << soundEffectName(c.effect);
    // The length worked out from the score alone has to match what rendering really produces.
    EXPECT_EQ(SoundSynth::render(score).size(), static_cast<std::size_t>(c.frames));
  }
}

TEST(SoundSynth, OnlyTheTickClicksAndItsNoiseIsRepeatable) {
  EXPECT_EQ(SoundSynth::score(FX::Tick{}).clicks.size(), 1u);
  EXPECT_TRUE(SoundSynth::score(FX::Tick{}).notes.empty());
  EXPECT_TRUE(SoundSynth::score(FX::BigCleanDone{}).clicks.empty());
  EXPECT_EQ(SoundSynth::score(FX::BigCleanDone{}).notes.size(), 10u);
  auto tick = SoundSynth::render(SoundSynth::score(FX::Tick{}));
  // Two separate renders must agree sample for sample, so the noise in the click has to start from
  // the same state each time.
  EXPECT_EQ(tick, SoundSynth::render(SoundSynth::score(FX::Tick{})));
  // Starts at silence (the attack), stays within the soft clip, ends faded out.
  auto chime = SoundSynth::render(SoundSynth::score(FX::ScanDone{}));
  EXPECT_EQ(chime.front(), 0.0f);
  for (float sample : chime) ASSERT_LE(std::abs(sample), 1.0f);
  EXPECT_LT(std::abs(chime.back()), 1e-3f);
}

TEST(SoundSynth, NamesRoundTripAndLandedStepsClamp) {
  // A step number is read first and then clamped to 0..7, so 12 becomes 7 and -3 becomes 0. A
  // minus sign is accepted but a plus sign, trailing letters, a missing number or another letter
  // case make the name unknown.
  struct Case {
    std::string_view name;
    std::optional<std::string> canonical;  // nothing: not a sound
  } cases[] = {
      {"scanStart", "scanStart"}, {"bigCleanDone", "bigCleanDone"},
      {"tick", "tick"},           {"landed3", "landed3"},
      {"landed12", "landed7"},    {"landed-3", "landed0"},
      {"landed", std::nullopt},   {"landed+1", std::nullopt},
      {"Tick", std::nullopt},     {"landed2x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto effect = soundEffectFromName(c.name);
    // Stops the test on a mismatch, so the dereference of the canonical name below always has a
    // value.
    ASSERT_EQ(effect.has_value(), c.canonical.has_value()) << c.name;
    if (effect) {
      EXPECT_EQ(soundEffectName(*effect), *c.canonical) << c.name;
    }
  }
}

TEST_F(SoundFXTest, LandedSoundsCloserThanTheSpacingAreDropped) {
  struct Case {
    double gap;
    // The limit lies above 0.11 s and no higher than 0.12 s, and a gap of exactly 0.12 s already
    // plays.
    bool secondPlays;
  } cases[] = {{0.05, false}, {0.11, false}, {0.12, true}, {1.0, true}};
  for (const auto& c : cases) {
    Player player;
    player.fx->play(FX::Landed{1});
    scheduler.advance(c.gap);
    player.fx->play(FX::Landed{2});
    // A played sound moves the next voice on by one and a dropped one leaves it, so this index
    // counts the sounds that played.
    EXPECT_EQ(player.fx->nextVoice(), c.secondPlays ? 2 : 1) << c.gap;
    scheduler.advance(10);
  }
}

TEST_F(SoundFXTest, ASilencedLandedStillCountsForTheSpacing) {
  Player player;
  platform::DefaultsStore::standard().set("soundEnabled", false);
  // Muted, but its time is still noted. The next landed sound comes 0.05 s later, inside the
  // spacing, and is dropped although sound is on again by then.
  player.fx->play(FX::Landed{0});
  platform::DefaultsStore::standard().set("soundEnabled", true);
  scheduler.advance(0.05);
  player.fx->play(FX::Landed{1});
  EXPECT_EQ(player.fx->nextVoice(), 0);
  // A dropped sound does not even open the output.
  EXPECT_FALSE(player.fx->started());
  // Other sounds are never spaced.
  player.fx->play(FX::Tick{});
  player.fx->play(FX::Tick{});
  EXPECT_EQ(player.fx->nextVoice(), 2);
}

TEST_F(SoundFXTest, VoicesRotateAndTheFifthSoundCutsOffTheFirst) {
  Player player;
  const FX::Effect played[] = {FX::ScanStart{}, FX::ScanDone{}, FX::CleanDone{}, FX::BigCleanDone{},
                               FX::Tick{}};
  for (const auto& effect : played) player.fx->play(effect);
  // Four voices in turn: the sounds take 0, 1, 2, 3 and then 0 again, which leaves 1 as the next.
  EXPECT_EQ(player.fx->nextVoice(), 1);
  // Addresses are compared, not contents: the mixer plays from the player's own stored buffer, and
  // asking for the same effect again must return that same buffer.
  EXPECT_EQ(player.fx->mixer().voiceSamples(0), &player.fx->samples(FX::Tick{}));
  EXPECT_EQ(player.fx->mixer().voiceSamples(1), &player.fx->samples(FX::ScanDone{}));
  EXPECT_EQ(player.fx->mixer().voiceSamples(3), &player.fx->samples(FX::BigCleanDone{}));
  EXPECT_EQ(player.output->attempts(), 1u);  // started once, on the first play
}

TEST_F(SoundFXTest, LandedStepsOutsideTheScalePlayItsEnds) {
  Player player;
  EXPECT_EQ(&player.fx->samples(FX::Landed{12}), &player.fx->samples(FX::Landed{7}));
  EXPECT_EQ(&player.fx->samples(FX::Landed{-3}), &player.fx->samples(FX::Landed{0}));
  // Unlike the address checks above, this compares the samples themselves, so neighbouring steps
  // must really sound different.
  EXPECT_NE(player.fx->samples(FX::Landed{0}), player.fx->samples(FX::Landed{1}));
  player.fx->play(FX::Landed{12});
  EXPECT_EQ(player.fx->mixer().voiceSamples(0), &player.fx->samples(FX::Landed{7}));
}

TEST_F(SoundFXTest, AnOutputThatFailsToStartStaysSilentAndIsTriedAgain) {
  Player player({false, true});
  // The tick has no spacing, so the second play right after this one reaches the output instead of
  // being dropped.
  player.fx->play(FX::Tick{});
  EXPECT_FALSE(player.fx->started());
  // A failed start must not use up a voice or leave samples in one; the retry then begins at voice
  // 0.
  EXPECT_EQ(player.fx->nextVoice(), 0);
  EXPECT_EQ(player.fx->mixer().voiceSamples(0), nullptr);
  player.fx->play(FX::Tick{});
  EXPECT_TRUE(player.fx->started());
  EXPECT_EQ(player.output->attempts(), 2u);
  EXPECT_EQ(player.fx->mixer().voiceSamples(0), &player.fx->samples(FX::Tick{}));
}

TEST_F(SoundFXTest, SoundEnabledIsOffOnlyForAStoredBooleanFalse) {
  struct Case {
    // Values of another type count as on, even those that look false, such as 0, null or the text
    // "false".
    std::optional<nlohmann::json> stored;
    bool enabled;
  } cases[] = {
      {std::nullopt, true},
      {nlohmann::json(false), false},
      {nlohmann::json(true), true},
      {nlohmann::json(0), true},
      {nlohmann::json("false"), true},
      {nlohmann::json(nullptr), true},
      {nlohmann::json::array(), true},
  };
  for (const auto& c : cases) {
    auto defaults = platform::DefaultsStore::standard();
    if (c.stored) {
      defaults.set("soundEnabled", *c.stored);
    } else {
      // Clears any earlier value, so the absent case holds wherever it stands in the table.
      defaults.remove("soundEnabled");
    }
    EXPECT_EQ(SoundFX::isEnabled(), c.enabled) << (c.stored ? c.stored->dump() : "absent");
    Player player;
    player.fx->play(FX::ScanStart{});
    EXPECT_EQ(player.fx->started(), c.enabled);
    EXPECT_EQ(player.fx->nextVoice(), c.enabled ? 1 : 0);
  }
}

TEST_F(SoundFXTest, WithoutAnAudioDevicePlayingDoesNotCrash) {
  SoundFX fx;  // the real output: a null sink when the machine has no device
  for (int i = 0; i < SoundSynth::soundCount; ++i) {
    fx.play(SoundSynth::effectAt(i));
    // 0.2 s is longer than the landed spacing, so no sound is dropped and the voice count below
    // comes out right: 13 sounds over 4 voices leave voice 1 next.
    scheduler.advance(0.2);
  }
  EXPECT_TRUE(fx.started());
  EXPECT_EQ(fx.nextVoice(), SoundSynth::soundCount % SoundFX::voiceCount);
}

TEST(RecordingSoundFX, RecordsEffectsInOrder) {
  testing::RecordingSoundFX fake;
  ISoundFX& sounds = fake;
  sounds.play(FX::ScanStart{});
  sounds.play(FX::Landed{9});
  EXPECT_EQ(fake.names(), (std::vector<std::string>{"scanStart", "landed7"}));
  // The recorder keeps the effect as it was given, step 9 included; the clamping to landed7
  // happens when the name is made.
  EXPECT_EQ(fake.played[1], FX::Effect(FX::Landed{9}));
}

TEST(SoundMixer, MixesVoicesWithTheGainAndClips) {
  // The mixer holds pointers to these buffers, so they are declared before it and outlive it.
  const std::vector<float> loud(8, 2.0f), quiet{0.5f, 0.5f};
  SoundMixer mixer(0.5f);
  mixer.startVoice(0, &loud);
  mixer.startVoice(2, &quiet);
  std::vector<float> out(4);
  mixer.mix(out);
  EXPECT_EQ(out, (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));  // (2 + 0.5) × 0.5, clipped
  EXPECT_EQ(mixer.voiceSamples(2), nullptr);                     // finished
  mixer.startVoice(0, &quiet);                                   // cuts off the loud one
  mixer.mix(out);
  // The buffer is overwritten, not added to: 0.5 × 0.5 for the two quiet frames, then silence. Had
  // the loud voice gone on with its four remaining frames, this would read 1.0.
  EXPECT_EQ(out, (std::vector<float>{0.25f, 0.25f, 0.0f, 0.0f}));
}

TEST(SoundMixer, ReadsFloatOrSixteenBitSamples) {
  const std::vector<float> samples{1.0f, -1.0f, 0.5f};
  SoundMixer mixer(1.0f);
  // Unbuffered matters here: a buffering device could read ahead and hand out float bytes after
  // the switch to 16-bit samples.
  ASSERT_TRUE(mixer.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
  mixer.startVoice(1, &samples);
  QByteArray floats = mixer.read(4 * sizeof(float));
  ASSERT_EQ(floats.size(), static_cast<qsizetype>(4 * sizeof(float)));
  float values[4];
  std::memcpy(values, floats.data(), sizeof values);
  EXPECT_EQ(values[0], 1.0f);
  EXPECT_EQ(values[2], 0.5f);
  EXPECT_EQ(values[3], 0.0f);  // silence after the end, never a short read
  mixer.setSampleFormat(SoundMixer::SampleFormat::int16);
  mixer.startVoice(1, &samples);
  QByteArray shorts = mixer.read(2 * sizeof(std::int16_t));
  std::int16_t ints[2];
  std::memcpy(ints, shorts.data(), sizeof ints);
  EXPECT_EQ(ints[0], 32767);
  // Both signs scale by 32767, so -1.0 does not reach the lowest 16-bit value, -32768.
  EXPECT_EQ(ints[1], -32767);
}

// A small CAF reader: the file header, then chunks of a four-character type and a 64-bit
// big-endian size.
struct Caf {
  double sampleRate = 0;
  std::string formatId;
  std::uint32_t flags = 0, bytesPerPacket = 0, framesPerPacket = 0, channels = 0, bits = 0;
  std::vector<float> samples;
};

// Gives nothing for a bad header, a truncated chunk, a wrongly sized description or missing data.
// `at` is the one read position, shared and moved on by both helpers.
std::optional<Caf> parseCaf(const std::string& bytes) {
  std::size_t at = 0;
  auto big = [&](int width) -> std::optional<std::uint64_t> {
    // Too few bytes leave the position where it was and give nothing, which the header check also
    // sees as unequal to the number it expects.
    if (at + static_cast<std::size_t>(width) > bytes.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at++]);
    return value;
  };
  auto tag = [&]() -> std::string {
    if (at + 4 > bytes.size()) return {};
    at += 4;
    return bytes.substr(at - 4, 4);
  };
  if (tag() != "caff" || big(2) != 1u || big(2) != 0u) return std::nullopt;
  Caf caf;
  bool sawDesc = false, sawData = false;
  while (at < bytes.size()) {
    std::string type = tag();
    auto size = big(8);
    if (!size || at + *size > bytes.size()) return std::nullopt;
    const std::size_t end = at + *size;
    if (type == "desc") {
      // The fields read below add up to exactly 32 bytes (8 for the rate, then six of 4), so after
      // this check none of those reads can come back empty.
      if (*size != 32) return std::nullopt;
      caf.sampleRate = std::bit_cast<double>(*big(8));
      caf.formatId = tag();
      caf.flags = static_cast<std::uint32_t>(*big(4));
      caf.bytesPerPacket = static_cast<std::uint32_t>(*big(4));
      caf.framesPerPacket = static_cast<std::uint32_t>(*big(4));
      caf.channels = static_cast<std::uint32_t>(*big(4));
      caf.bits = static_cast<std::uint32_t>(*big(4));
      sawDesc = true;
    } else if (type == "data") {
      // The description must come first, and after the 4-byte edit count whole floats must remain:
      // a size of 12 holds two samples.
      if (!sawDesc || *size < 4 || (*size - 4) % 4 != 0) return std::nullopt;
      big(4);  // edit count
      caf.samples.resize((*size - 4) / 4);
      std::memcpy(caf.samples.data(), bytes.data() + at, *size - 4);  // little-endian floats
      sawData = true;
    }
    // Jumps over whatever was not read, which is how chunks of other types are skipped.
    at = end;
  }
  if (!sawData) return std::nullopt;
  return caf;
}

TEST_F(SoundFXTest, ExportWritesThirteenCafFilesThatParseBack) {
  Player player;
  const fs::path folder = home.path("art/sounds");
  EXPECT_EQ(player.fx->exportTo(folder), 13);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // Directory order is unspecified, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{
                       "bigCleanDone.caf", "cleanDone.caf", "landed0.caf", "landed1.caf",
                       "landed2.caf", "landed3.caf", "landed4.caf", "landed5.caf", "landed6.caf",
                       "landed7.caf", "scanDone.caf", "scanStart.caf", "tick.caf"}));
  for (int i = 0; i < SoundSynth::soundCount; ++i) {
    const FX::Effect effect = SoundSynth::effectAt(i);
    auto bytes = platform::readFile(folder / (soundEffectName(effect) + ".caf"));
    ASSERT_TRUE(bytes);
    auto caf = parseCaf(*bytes);
    ASSERT_TRUE(caf) << soundEffectName(effect);
    EXPECT_EQ(caf->sampleRate, 44100.0);
    EXPECT_EQ(caf->formatId, "lpcm");
    EXPECT_EQ(caf->flags, 3u);  // float, little-endian
    EXPECT_EQ(caf->bytesPerPacket, 4u);
    EXPECT_EQ(caf->framesPerPacket, 1u);
    EXPECT_EQ(caf->channels, 1u);
    EXPECT_EQ(caf->bits, 32u);
    // Samples must survive the round trip bit for bit; no tolerance is needed since floats are
    // stored as they are.
    EXPECT_EQ(caf->samples, player.fx->samples(effect)) << soundEffectName(effect);
  }
}

TEST_F(SoundFXTest, ExportSkipsFilesItCannotWrite) {
  Player player;
  const fs::path folder = home.folder("art");
  fs::create_directory(folder / "tick.caf");  // a folder in the way of one file
  // One failed file neither stops the export nor counts in the result: 13 sounds less the blocked
  // one.
  EXPECT_EQ(player.fx->exportTo(folder), 12);
  EXPECT_TRUE(fs::exists(folder / "landed7.caf"));
}

}  // namespace
}  // namespace quillbay
