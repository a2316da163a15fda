// A sound player that only records what it was asked to play, in order, for tests of the
// code that plays sounds. Main thread only, like the real one.
#pragma once

#include <string>
#include <vector>

#include "Quillbay/theme/sound_fx.h"

namespace quillbay::testing {

class RecordingSoundFX final : public ISoundFX {
 public:
  void play(const Effect& effect) override { played.push_back(effect); }

  // The names of what was played ("scanStart", "landed2" …), handy in table expectations.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Effect& effect : played) out.push_back(soundEffectName(effect));
    return out;
  }

  std::vector<Effect> played;
};

}  // namespace quillbay::testing
