/*
 * Compares a recipe's identifier with a short fixed list, exactly and with case, to tell whether
 * it can find nothing on this system; any identifier not listed, the empty one included, gives
 * false.
 */
#include "core/platform/linux_absent.h"

#include <algorithm>
#include <array>

namespace quillbay::platform {

namespace {

constexpr std::array<std::string_view, 12> kFindsNothingHere = {
    "xcode.derived",
    "xcode.deviceSupport",
    "xcode.deviceDeltas",
    "sim.unavailable",
    "sim.caches",
    "sim.data",
    "xcode.archives",
    "browserClones",
    "logs",
    "apple.ipsw",
    "apple.macosInstallers",
    "apple.mailDownloads",
};

}  // namespace

bool recipeFindsNothingHere(std::string_view recipeID) {
  return std::find(kFindsNothingHere.begin(), kFindsNothingHere.end(), recipeID) !=
         kFindsNothingHere.end();
}

}  // namespace quillbay::platform
