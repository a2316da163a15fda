// Judging one startup item: a small score from its signature, its program's folder, its
// name, whether it restarts itself and how new it is.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/platform/file_status.h"
#include "core/platform/graphemes.h"
#include "core/platform/path_text.h"
#include "core/platform/text.h"
#include "core/protection/protection_scanner.h"

namespace quillbay::ProtectionScanner {
namespace {

constexpr std::chrono::seconds kRecent{604800};  // 7 days

// The result is negative when the bytes are not well-formed UTF-8, so callers check the sign
// before asking for properties.
UChar32 firstCodePoint(std::string_view character) {
  int32_t at = 0;
  UChar32 c = 0;
  U8_NEXT(character.data(), at, static_cast<int32_t>(character.size()), c);
  return c;
}

// Looks at the first code point of each grapheme only. The Unicode numeric type covers more than
// ASCII digits: "½" counts as well as "7".
bool hasNumericCharacter(const std::vector<std::string_view>& characters) {
  for (std::string_view character : characters) {
    const UChar32 c = firstCodePoint(character);
    if (c >= 0 && u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE) return true;
  }
  return false;
}

// Whether some code point of the text is upper case and another lower case.
bool isMixedCase(std::string_view text) {
  bool upper = false;
  bool lower = false;
  for (int32_t at = 0, size = static_cast<int32_t>(text.size()); at < size;) {
    UChar32 c = 0;
    U8_NEXT(text.data(), at, size, c);
    // U8_NEXT has already moved `at` past the ill-formed bytes, so skipping them can't loop
    // forever.
    if (c < 0) continue;
    upper = upper || u_isUUppercase(c);
    lower = lower || u_isULowercase(c);
  }
  return upper && lower;
}

// Turns the points summed in assess() into a level. An unsigned program gets 3 and is medium by
// itself; with a restart (1) and a recent date (1) it reaches 5, high. A score of 0 is info, even
// if reasons were listed.
Risk riskOf(int score) {
  if (score >= 5) return Risk::high;
  if (score >= 3) return Risk::medium;
  if (score >= 1) return Risk::low;
  return Risk::info;
}

bool inHiddenFolder(std::string_view path) {
  std::vector<std::string_view> parts = platform::splitDroppingEmpty(path, '/');
  // The last part is the program itself: "/opt/.tool" is not in a hidden folder,
  // "/opt/.cache/tool" is.
  if (!parts.empty()) parts.pop_back();
  for (std::string_view part : parts) {
    if (part.starts_with('.')) return true;
  }
  return false;
}

}  // namespace

// Runs from the verdicts that need no score to the ones that do: no program, a missing file and an
// Apple signature each return at once with a single reason. Otherwise every finding adds its text
// and points, and the sum picks the level. Without a `signature` no signing points are added, but
// the item also doesn't count as identified.
Assessment assess(const StartupItem& item, const std::optional<CodeSignature>& signature,
                  Date now) {
  if (!item.program) return {Risk::low, {"Has no program to run"}};
  const std::string& program = *item.program;
  if (!platform::fileStatus(program)) {
    return {Risk::low,
            {"Points to a program that no longer exists — usually a leftover from an "
             "uninstalled app"}};
  }

  int score = 0;
  std::vector<std::string> reasons;
  auto add = [&](std::string reason, int points) {
    reasons.push_back(std::move(reason));
    score += points;
  };
  if (signature) {
    if (isAppleAuthority(signature->authority)) return {Risk::trusted, {"Signed by Apple"}};
    if (!signature->signed_) {
      add("The program isn't code-signed", 3);
    } else if (signature->adhoc) {
      add("Only ad-hoc signed — no identified developer", 2);
    } else if (signature->authority) {
      // Worth 0 points: the signer is listed for the reader and leaves the score alone.
      add("Signed: " + *signature->authority, 0);
    }
  }
  for (std::string_view prefix : temporaryFolders) {
    if (program.starts_with(prefix)) {
      add("Runs from a temporary or shared folder", 3);
      // One matching prefix is enough; going on could add the 3 points twice where prefixes
      // overlap.
      break;
    }
  }
  if (inHiddenFolder(program)) add("Runs from a hidden folder", 3);

  // A signature with a team behind it switches off the name and restart checks and makes a recent
  // date cost nothing, though the date is still mentioned.
  const bool identified =
      signature && signature->signed_ && !signature->adhoc && signature->teamID.has_value();
  if (!identified) {
    if (looksRandom(item.label) || looksRandom(platform::lastComponent(program))) {
      add("Random-looking name, a common adware pattern", 2);
    }
    if (item.keepAlive) add("Restarts itself if stopped", 1);
  }
  // A date in the future counts as recent; comparing avoids subtracting far-apart dates.
  if (item.modified && *item.modified > addingSaturated(now, -kRecent)) {
    add("Added in the last 7 days", identified ? 0 : 1);
  }
  return {riskOf(score), std::move(reasons)};
}

// Judges one dot-separated part of a reverse-domain name, the longest after the first, by digits
// with mixed case, by few vowels, or by digits with high entropy. A text without at least two
// parts is never random-looking.
bool looksRandom(std::string_view text) {
  const std::vector<std::string_view> parts = platform::splitDroppingEmpty(text, '.');
  if (parts.size() < 2) return false;

  std::string_view core;
  size_t coreLength = 0;
  for (size_t i = 1; i < parts.size(); ++i) {
    const size_t length = platform::graphemes(parts[i]).size();
    // Strictly longer, so the earlier part wins a tie. Length is counted in graphemes, not bytes.
    if (length > coreLength) core = parts[i], coreLength = length;
  }
  if (coreLength < 8) return false;

  // Case has to be tested on `core` as written, before the lowercased copy used for the vowels.
  const bool numeric = hasNumericCharacter(platform::graphemes(core));
  if (numeric && isMixedCase(core)) return true;

  const std::string lowered = platform::lowercased(core);
  const std::vector<std::string_view> characters = platform::graphemes(lowered);
  size_t vowels = 0;
  for (std::string_view character : characters) {
    if (character.size() == 1 &&
        std::string_view("aeiou").find(character[0]) != std::string_view::npos) {
      ++vowels;
    }
  }
  const double share =
      static_cast<double>(vowels) / static_cast<double>(std::max<size_t>(characters.size(), 1));
  // With one vowel, 8 characters give 0.125 and pass, while 9 give 0.111 and are flagged.
  if (share < 0.12) return true;
  // Twelve different characters reach at most log2(12), about 3.58 bits, so at least 13 different
  // ones are needed to pass 3.6.
  return numeric && entropy(core) > 3.6;
}

// Shannon entropy in bits per grapheme, ignoring case: "aabb" gives 1, "abcd" gives 2, and a
// single repeated character gives 0.
double entropy(std::string_view text) {
  const std::string lowered = platform::lowercased(text);
  const std::vector<std::string_view> characters = platform::graphemes(lowered);
  if (characters.empty()) return 0;
  // The keys are views into `lowered`, which must outlive the map.
  std::map<std::string_view, size_t> counts;
  for (std::string_view character : characters) ++counts[character];
  double bits = 0;
  const auto total = static_cast<double>(characters.size());
  for (const auto& [character, count] : counts) {
    const double p = static_cast<double>(count) / total;
    bits -= p * std::log2(p);
  }
  return bits;
}

}  // namespace quillbay::ProtectionScanner
