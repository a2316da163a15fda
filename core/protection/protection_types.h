// The value types the protection check shares: how worrying a finding is (Risk), one finding
// (SecurityFinding), one launch item (StartupItem), what is known of a program's signature
// (CodeSignature) and one system protection setting (ProtectionScanner::PostureCheck). Plain
// values with no shared state; the functions here are pure and thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"

namespace quillbay {

// How worrying a finding is, ordered by its raw value (trusted lowest). Encoded as that
// integer.
enum class Risk : int { trusted = 0, info = 1, low = 2, medium = 3, high = 4 };

// The raw integer of a risk.
int rawValue(Risk risk);
// The risk with that raw value; nothing for any other integer.
std::optional<Risk> riskFromRawValue(std::int64_t raw);
// "Trusted", "Info", "Low", "Worth a look" or "Suspicious".
std::string_view title(Risk risk);

// One finding of the protection scan; identified by `id`, equality over every field.
struct SecurityFinding {
  // What the finding is about; encoded as the enumerator's name.
  enum class Kind { startup, profile, extensionItem, app, posture };

  std::string id;
  Kind kind = Kind::startup;
  std::string title;
  std::string subtitle;
  Risk risk = Risk::info;
  std::vector<std::string> reasons;  // one sentence each, in the order they were found
  // These three may change after the finding is made.
  std::optional<std::string> path;  // what removing the finding moves to the Trash
  bool removable = false;
  std::optional<std::string> settingsURL;

  bool operator==(const SecurityFinding&) const = default;
};

std::string_view toString(SecurityFinding::Kind kind);
// Case-sensitive; nothing on unknown text.
std::optional<SecurityFinding::Kind> parseSecurityFindingKind(std::string_view text);

// One launch item (a launch property list, an autostart entry or a service unit).
struct StartupItem {
  std::string plist;                   // full path of the file describing the item
  std::string label;                   // its label, else the file's name
  std::optional<std::string> program;  // what it runs
  bool runAtLoad = false;
  bool keepAlive = false;  // whether it is restarted when it stops
  std::optional<Date> modified;
  std::string domain;  // "User agent", "System agent" or "System daemon"

  bool operator==(const StartupItem&) const = default;
};

// What is known about the signature of one program or application bundle.
struct CodeSignature {
  bool signed_ = false;                  // it carries a signature
  bool adhoc = false;                    // the signature names no developer certificate
  std::optional<std::string> authority;  // the first signing authority
  std::optional<std::string> teamID;     // the developer team, absent when not set

  bool operator==(const CodeSignature&) const = default;
};

namespace ProtectionScanner {

// A risk and the reasons that led to it, in the order they were found.
struct Assessment {
  Risk risk = Risk::info;
  std::vector<std::string> reasons;

  bool operator==(const Assessment&) const = default;
};

// One system protection setting; identified by `id`.
struct PostureCheck {
  std::string id;          // short key: "sip", "gatekeeper", …
  std::string title;       // the setting's name
  std::optional<bool> ok;  // on, off, or absent when it could not be told
  std::string detail;      // one sentence on what it does
  std::optional<std::string> settingsURL;

  bool operator==(const PostureCheck&) const = default;
};

}  // namespace ProtectionScanner
}  // namespace quillbay

template <>
struct std::hash<quillbay::SecurityFinding> {
  std::size_t operator()(const quillbay::SecurityFinding& finding) const noexcept;
};

template <>
struct std::hash<quillbay::StartupItem> {
  std::size_t operator()(const quillbay::StartupItem& item) const noexcept;
};

template <>
struct std::hash<quillbay::CodeSignature> {
  std::size_t operator()(const quillbay::CodeSignature& signature) const noexcept;
};

template <>
struct std::hash<quillbay::ProtectionScanner::PostureCheck> {
  std::size_t operator()(const quillbay::ProtectionScanner::PostureCheck& check) const noexcept;
};
