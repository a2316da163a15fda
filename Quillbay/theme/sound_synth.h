// The notes of each sound effect and their synthesis into mono 44,100 Hz samples: decaying
// tones with three faster-decaying partials, and for the tick a click of two short tones
// over low-passed noise. Pure functions; thread-safe.
#pragma once

#include <vector>

#include "Quillbay/theme/sound_fx.h"

namespace quillbay::SoundSynth {

struct Note {
  double start = 0;  // seconds from the sound's beginning
  double frequency = 0;
  double amplitude = 0;
};
struct Click {
  double time = 0;
  double amplitude = 0;
};
struct Score {
  std::vector<Note> notes;
  std::vector<Click> clicks;
};

// The number of distinct sounds (five effects and eight landed steps).
inline constexpr int soundCount = 13;

// The notes and clicks of an effect (landed step clamped to 0 … 7).
Score score(const ISoundFX::Effect& effect);
// Length in frames: (latest note start + 1.4 s, or 0.09 s without notes) × 44,100, the
// fraction dropped.
int frameCount(const Score& score);
// The samples, soft-clipped and faded out over the last 40 ms.
std::vector<float> render(const Score& score);

// Index 0 … 12 of an effect in the order scanStart, scanDone, cleanDone, bigCleanDone, tick,
// landed 0 … 7; and back.
int soundIndex(const ISoundFX::Effect& effect);
ISoundFX::Effect effectAt(int index);

}  // namespace quillbay::SoundSynth
