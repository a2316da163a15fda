/*
 * Turns an effect into samples in two stages: score() picks its notes or clicks, and render()
 * evaluates them sample by sample into a mono buffer. duration() sets the length for both
 * frameCount() and render(), so the two agree. soundIndex() and effectAt() convert between effects
 * and list positions. No state is kept between calls.
 */
#include "Quillbay/theme/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace quillbay::SoundSynth {

namespace {

// Read with fixed offsets, so inserting an entry shifts the sounds: landed steps 0 … 7 use entries
// 4 … 11 (329.63 to 880), the big clean run 2 … 10.
constexpr double kScale[] = {196.0,  220.0,  261.63, 293.66, 329.63, 392.0, 440.0,
                             523.25, 587.33, 659.25, 783.99, 880.0,  1046.5};
constexpr double kRate = SoundFX::sampleRate;

int clampedStep(int step) {
  return std::clamp(step, 0, 7);
}

// One step of SplitMix64.
std::uint64_t splitMix64(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Looks for the latest start, so notes may come in any order; clicks do not count. Scan start
// lasts 0.11 + 1.4 = 1.51 s.
double duration(const Score& score) {
  if (score.notes.empty()) return 0.09;
  double latest = score.notes.front().start;
  for (const Note& note : score.notes) latest = std::max(latest, note.start);
  return latest + 1.4;
}

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace

Score score(const ISoundFX::Effect& effect) {
  using FX = ISoundFX;
  return std::visit(
      Overloaded{
          [](const FX::ScanStart&) {
            return Score{{{0.0, 392.0, 0.5}, {0.11, 587.33, 0.42}}, {}};
          },
          [](const FX::ScanDone&) {
            return Score{{{0.0, 523.25, 0.45}, {0.12, 659.25, 0.42}, {0.24, 783.99, 0.5}}, {}};
          },
          [](const FX::CleanDone&) {
            return Score{{{0.0, 261.63, 0.32},
                          {0.07, 392.0, 0.34},
                          {0.14, 523.25, 0.38},
                          {0.21, 659.25, 0.42}},
                         {}};
          },
          [](const FX::BigCleanDone&) {
            Score score;
            for (int i = 0; i <= 8; ++i) {
              score.notes.push_back({0.085 * i, kScale[i + 2], 0.3 + 0.02 * i});
            }
            score.notes.push_back({0.9, 1046.5, 0.36});
            return score;
          },
          [](const FX::Landed& landed) {
            return Score{{{0.0, kScale[clampedStep(landed.step) + 4], 0.28}}, {}};
          },
          [](const FX::Tick&) {
            return Score{{}, {{0.0, 0.5}}};
          },
      },
      effect);
}

int frameCount(const Score& score) {
  return static_cast<int>(kRate * duration(score));
}

std::vector<float> render(const Score& score) {
  const double length = duration(score);
  const int frames = frameCount(score);
  std::vector<float> samples(static_cast<std::size_t>(frames));
  // A fixed seed makes repeated renders of a score identical.
  std::uint64_t state = 7;
  double noise = 0;
  constexpr double twoPi = 2 * std::numbers::pi;
  for (int i = 0; i < frames; ++i) {
    const double t = i / kRate;
    double sum = 0;
    for (const Note& note : score.notes) {
      const double d = t - note.start;
      if (d < 0) continue;
      const double w = twoPi * note.frequency;
      const double tone = std::sin(w * d) * std::exp(-4.2 * d) +
                          0.22 * std::sin(3.93 * w * d) * std::exp(-22 * d) +
                          0.05 * std::sin(9.94 * w * d) * std::exp(-60 * d) +
                          0.12 * std::sin(0.5 * w * d) * std::exp(-30 * d);
      // Ramps the note in over its first 3 ms; at 1.5 ms the factor is 0.5.
      sum += tone * std::min(d / 0.003, 1.0) * note.amplitude;
    }
    for (const Click& click : score.clicks) {
      const double d = t - click.time;
      if (d < 0) continue;
      // The top 53 bits fit a double exactly and give 0 ≤ u < 1. The noise then moves 35% of the
      // way towards 2u - 1 on each sample, which damps its high frequencies.
      const double u = static_cast<double>(splitMix64(state) >> 11) * 0x1.0p-53;
      noise += (2 * u - 1 - noise) * 0.35;
      sum += click.amplitude * std::exp(-90 * d) *
             (0.6 * std::sin(twoPi * 1180 * d) + 0.15 * std::sin(twoPi * 2650 * d));
      sum += click.amplitude * 0.5 * std::exp(-260 * d) * noise;
    }
    // Falls towards 0 so the sound does not end in a jump; 20 ms before the end the factor is 0.5.
    const double fade = std::min((length - t) / 0.04, 1.0);
    samples[static_cast<std::size_t>(i)] = static_cast<float>(std::tanh(1.1 * sum) * fade);
  }
  return samples;
}

// Landed is the variant's first alternative but comes last here: step 3 gives 8, and effectAt(8)
// gives step 3 back. The order of Effect and both functions must change together.
int soundIndex(const ISoundFX::Effect& effect) {
  if (const auto* landed = std::get_if<ISoundFX::Landed>(&effect)) {
    return 5 + clampedStep(landed->step);
  }
  // scanStart … tick are alternatives 1 … 5 of the variant.
  return static_cast<int>(effect.index()) - 1;
}

ISoundFX::Effect effectAt(int index) {
  switch (index) {
    case 0:
      return ISoundFX::ScanStart{};
    case 1:
      return ISoundFX::ScanDone{};
    case 2:
      return ISoundFX::CleanDone{};
    case 3:
      return ISoundFX::BigCleanDone{};
    case 4:
      return ISoundFX::Tick{};
    default:
      return ISoundFX::Landed{index - 5};
  }
}

}  // namespace quillbay::SoundSynth
