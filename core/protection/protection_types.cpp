/*
 * Turns the protection enums into integers, titles and names and back, and supplies the hashes
 * that let the value types serve as keys in unordered containers. The conversions rest on two
 * constant tables, one indexed by a risk's raw value and one pairing each finding kind with its
 * encoded name. Each hash starts from zero and folds in the fields its type compares for equality,
 * so equal values get equal hashes. A field added to one of these types belongs in its hash too,
 * or values differing only there will collide.
 */
#include "core/protection/protection_types.h"

#include <array>
#include <functional>
#include <utility>

#include "core/platform/hash_combine.h"
#include "core/vocabulary/name_table.h"

namespace quillbay {
namespace {

// Indexed by the raw value of Risk, so the order must follow the enum: medium is 3 and gives
// "Worth a look". The table's size is also the upper bound in riskFromRawValue, so a new risk
// needs its title here before its integer is accepted.
constexpr std::array<std::string_view, 5> kRiskTitles{"Trusted", "Info", "Low", "Worth a look",
                                                      "Suspicious"};

// These strings are the encoded form and are read back by parseSecurityFindingKind, so renaming
// one makes text written earlier unreadable.
constexpr NameTable<SecurityFinding::Kind, 5> kKindNames{{
    {SecurityFinding::Kind::startup, "startup"},
    {SecurityFinding::Kind::profile, "profile"},
    {SecurityFinding::Kind::extensionItem, "extensionItem"},
    {SecurityFinding::Kind::app, "app"},
    {SecurityFinding::Kind::posture, "posture"},
}};

std::size_t hashText(const std::string& text) {
  return std::hash<std::string>{}(text);
}

// An absent text and an empty one are different values under equality; the standard hash accepts
// both.
std::size_t hashOptional(const std::optional<std::string>& text) {
  return std::hash<std::optional<std::string>>{}(text);
}

}  // namespace

int rawValue(Risk risk) {
  return static_cast<int>(risk);
}

std::optional<Risk> riskFromRawValue(std::int64_t raw) {
  // The range is tested on the full 64 bits before the cast, so a huge number cannot be cut down
  // to a valid one: 4 gives high, while 5, -1 and 4294967296 give nothing.
  if (raw < 0 || raw >= static_cast<std::int64_t>(kRiskTitles.size())) return std::nullopt;
  return static_cast<Risk>(raw);
}

std::string_view title(Risk risk) {
  // The checked access throws std::out_of_range for a Risk cast from an integer outside the table,
  // instead of reading past its end.
  return kRiskTitles.at(static_cast<std::size_t>(risk));
}

std::string_view toString(SecurityFinding::Kind kind) {
  return nameOf(kKindNames, kind);
}

std::optional<SecurityFinding::Kind> parseSecurityFindingKind(std::string_view text) {
  return valueOf(kKindNames, text);
}

}  // namespace quillbay

using quillbay::platform::hashCombine;

std::size_t std::hash<quillbay::SecurityFinding>::operator()(
    const quillbay::SecurityFinding& finding) const noexcept {
  std::size_t seed = 0;
  hashCombine(seed, quillbay::hashText(finding.id));
  hashCombine(seed, static_cast<std::size_t>(finding.kind));
  hashCombine(seed, quillbay::hashText(finding.title));
  hashCombine(seed, quillbay::hashText(finding.subtitle));
  hashCombine(seed, static_cast<std::size_t>(finding.risk));
  // The number of reasons is not mixed in; an empty list simply adds nothing. Any collision this
  // causes is settled by the equality comparison.
  for (const std::string& reason : finding.reasons) hashCombine(seed, quillbay::hashText(reason));
  hashCombine(seed, quillbay::hashOptional(finding.path));
  hashCombine(seed, std::hash<bool>{}(finding.removable));
  hashCombine(seed, quillbay::hashOptional(finding.settingsURL));
  return seed;
}

std::size_t std::hash<quillbay::StartupItem>::operator()(
    const quillbay::StartupItem& item) const noexcept {
  std::size_t seed = 0;
  hashCombine(seed, quillbay::hashText(item.plist));
  hashCombine(seed, quillbay::hashText(item.label));
  hashCombine(seed, quillbay::hashOptional(item.program));
  hashCombine(seed, std::hash<bool>{}(item.runAtLoad));
  hashCombine(seed, std::hash<bool>{}(item.keepAlive));
  // An absent date contributes 0, a present one the hash of its tick count. Should the two
  // coincide, equality still tells the items apart.
  hashCombine(seed, item.modified ? std::hash<quillbay::Date::rep>{}(
                                        item.modified->time_since_epoch().count())
                                  : 0);
  hashCombine(seed, quillbay::hashText(item.domain));
  return seed;
}

std::size_t std::hash<quillbay::CodeSignature>::operator()(
    const quillbay::CodeSignature& signature) const noexcept {
  std::size_t seed = 0;
  hashCombine(seed, std::hash<bool>{}(signature.signed_));
  hashCombine(seed, std::hash<bool>{}(signature.adhoc));
  hashCombine(seed, quillbay::hashOptional(signature.authority));
  hashCombine(seed, quillbay::hashOptional(signature.teamID));
  return seed;
}

std::size_t std::hash<quillbay::ProtectionScanner::PostureCheck>::operator()(
    const quillbay::ProtectionScanner::PostureCheck& check) const noexcept {
  std::size_t seed = 0;
  hashCombine(seed, quillbay::hashText(check.id));
  hashCombine(seed, quillbay::hashText(check.title));
  // Hashing the optional itself, not its value, covers all three states: on, off and unknown.
  hashCombine(seed, std::hash<std::optional<bool>>{}(check.ok));
  hashCombine(seed, quillbay::hashText(check.detail));
  hashCombine(seed, quillbay::hashOptional(check.settingsURL));
  return seed;
}
