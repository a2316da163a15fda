// The protection scan: every source's findings in one list, most worrying first.
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/file_status.h"
#include "core/platform/nfc.h"
#include "core/platform/text.h"
#include "core/protection/browser_extensions.h"
#include "core/protection/configuration_profiles.h"
#include "core/protection/protection_scanner.h"
#include "core/scan/concurrent_map.h"
#include "core/scan/item_labels.h"

namespace quillbay::ProtectionScanner {
namespace fs = std::filesystem;

namespace {

// At most this many signature readings at a time.
constexpr int kSignatureLimit = 8;

using SignatureReader = std::function<CodeSignature(const fs::path&)>;

// Signatures are read for the whole list before judging starts. The second loop pairs items and
// signatures by index, so it relies on concurrentMap returning one result per input, in input
// order. An item without a signature still gets a finding, because assess takes the absent value
// as its sign that no program is there to check.
void appendStartupFindings(const std::string& home, const fs::path& systemRoot,
                           const SignatureReader& readSignature,
                           std::vector<SecurityFinding>& findings) {
  const std::vector<StartupItem> items = startupItems(home, systemRoot);
  const std::vector<std::optional<CodeSignature>> signatures = concurrentMap(
      items, kSignatureLimit, [&](const StartupItem& item) -> std::optional<CodeSignature> {
        // A missing program is reported as a leftover, never sign-checked.
        if (!item.program || !platform::fileStatus(*item.program)) return std::nullopt;
        return readSignature(*item.program);
      });
  for (size_t i = 0; i < items.size(); ++i) {
    const StartupItem& item = items[i];
    // The signature is absent both for an item that names no program and for one whose program is
    // gone; assess can tell the two apart by item.program.
    Assessment assessment = assess(item, signatures[i], std::chrono::system_clock::now());
    // Only home itself or a path below it is shortened: "/home/anna/x" stays as it is for
    // the home "/home/ann".
    const std::string shown = item.program ? tildePath(*item.program, home) : "no program";
    // The describing file, not the program, is both identity and path, so removing the finding
    // moves that file and leaves the program where it is. Two items that start the same program
    // therefore stay separate findings.
    findings.push_back(SecurityFinding{
        .id = item.plist,
        .kind = SecurityFinding::Kind::startup,
        .title = item.label,
        .subtitle = item.domain + " · " + shown,
        .risk = assessment.risk,
        .reasons = std::move(assessment.reasons),
        .path = item.plist,
        .removable = true,
        .settingsURL = std::nullopt,
    });
  }
}

// The judgement rests on the extension record alone, with no signature reading. These findings
// carry a path but are not removable, so the path here only tells where the extension lies.
void appendExtensionFindings(const std::vector<BrowserExtension>& extensions,
                             std::vector<SecurityFinding>& findings) {
  for (const BrowserExtension& extension : extensions) {
    Assessment assessment = assessExtension(extension);
    findings.push_back(SecurityFinding{
        .id = extension.path,
        .kind = SecurityFinding::Kind::extensionItem,
        .title = extension.name,
        .subtitle = extension.browser + " extension",
        .risk = assessment.risk,
        .reasons = std::move(assessment.reasons),
        .path = extension.path,
        .removable = false,
        .settingsURL = std::nullopt,
    });
  }
}

// No assessment is made per profile: each one gets medium risk and the same reason. With no file
// path to serve as id, the name is used behind the prefix "profile:", which keeps it apart from
// the path-based ids of the other sources.
void appendProfileFindings(const std::vector<std::string>& profiles,
                           std::vector<SecurityFinding>& findings) {
  for (const std::string& profile : profiles) {
    findings.push_back(SecurityFinding{
        .id = "profile:" + profile,
        .kind = SecurityFinding::Kind::profile,
        .title = profile,
        .subtitle = "Configuration profile",
        .risk = Risk::medium,
        .reasons = {"Profiles can change browser, network and security settings. Remove any "
                    "you don't recognise."},
        .path = std::nullopt,
        .removable = false,
        .settingsURL = std::nullopt,
    });
  }
}

void appendUnwantedAppFindings(const std::vector<InstalledApp>& apps,
                               std::vector<SecurityFinding>& findings) {
  for (const InstalledApp& app : apps) {
    const std::string name = platform::lowercased(app.name);
    // Both sides are lower-cased and the known name may stand anywhere in the app's name, so
    // "MacKeeper 4" matches "MacKeeper". An app that matches several known names still yields one
    // finding, since any_of stops at the first hit.
    const bool unwanted = std::any_of(
        knownUnwantedApps.begin(), knownUnwantedApps.end(), [&](std::string_view known) {
          return name.find(platform::lowercased(known)) != std::string::npos;
        });
    if (!unwanted) continue;
    findings.push_back(SecurityFinding{
        .id = app.url.string(),
        .kind = SecurityFinding::Kind::app,
        .title = app.name,
        .subtitle = "Potentially unwanted app",
        .risk = Risk::high,
        .reasons = {"Known for scare-tactic warnings and aggressive upselling"},
        .path = app.url.string(),
        .removable = true,
        .settingsURL = std::nullopt,
    });
  }
}

// Apps marked as Apple's or from the App Store are dropped first, so no signature is read for
// them. From there on indexes refer to the filtered list, not to apps: if apps[0] is exempt,
// signatures[0] belongs to apps[1] at the earliest.
void appendUnsignedAppFindings(const std::vector<InstalledApp>& apps,
                               const SignatureReader& readSignature,
                               std::vector<SecurityFinding>& findings) {
  std::vector<InstalledApp> checked;
  for (const InstalledApp& app : apps) {
    if (!app.isApple && !app.isAppStore) checked.push_back(app);
  }
  const std::vector<CodeSignature> signatures = concurrentMap(
      checked, kSignatureLimit, [&](const InstalledApp& app) { return readSignature(app.url); });
  for (size_t i = 0; i < checked.size(); ++i) {
    const CodeSignature& signature = signatures[i];
    // Only a signature that is present and not ad hoc passes. Whatever gets beyond this line is
    // either unsigned or ad hoc, which is why the subtitle below needs to look at signed_ alone.
    if (signature.signed_ && !signature.adhoc) continue;
    const InstalledApp& app = checked[i];
    // An app may already have a finding from the unwanted list under its plain path. The prefix
    // "sig:" gives this one a different id, so both can stand in the same list.
    findings.push_back(SecurityFinding{
        .id = "sig:" + app.url.string(),
        .kind = SecurityFinding::Kind::app,
        .title = app.name,
        .subtitle = signature.signed_ ? "Ad-hoc signed app" : "Unsigned app",
        .risk = Risk::medium,
        .reasons = {"Not signed by an identified developer, so nothing vouches for it",
                    "Fine if you built it yourself or trust where it came from"},
        .path = app.url.string(),
        .removable = true,
        .settingsURL = std::nullopt,
    });
  }
}

}  // namespace

std::vector<SecurityFinding> scan(const std::string& home, const std::vector<InstalledApp>& apps) {
  return scan(home, apps, "/");
}

std::vector<SecurityFinding> scan(const std::string& home, const std::vector<InstalledApp>& apps,
                                  const fs::path& systemRoot) {
  // An empty root is taken as "/", since joining file names to an empty path would make them
  // relative to the working directory.
  const fs::path root = systemRoot.empty() ? fs::path("/") : systemRoot;
  // One package index serves the signatures and the policy files' owners.
  const platform::PackageDatabase packages(root);
  // The lambda holds packages by reference and is called from concurrentMap's workers, possibly
  // several at once. The index must outlive those calls, which it does as a local of this
  // function, and must only be read during them.
  const SignatureReader readSignature = [&](const fs::path& path) {
    return codeSignature(path, packages);
  };

  std::vector<SecurityFinding> findings;
  // The order of these calls shows in the result: the sort is stable, so findings of equal risk
  // and title stay in the order startup, extensions, profiles, unwanted apps, unsigned apps.
  appendStartupFindings(home, root, readSignature, findings);
  appendExtensionFindings(browserExtensions(home), findings);
  appendProfileFindings(configurationProfiles(root, packages), findings);
  appendUnwantedAppFindings(apps, findings);
  appendUnsignedAppFindings(apps, readSignature, findings);
  sortFindings(findings);
  return findings;
}

void sortFindings(std::vector<SecurityFinding>& findings) {
  // Composed once per finding rather than once per comparison.
  std::vector<std::pair<std::string, SecurityFinding>> keyed;
  keyed.reserve(findings.size());
  for (SecurityFinding& finding : findings) {
    // The key is computed before the finding's contents are moved: std::move is only a cast, and
    // the move itself happens when the pair is built inside emplace_back, after both arguments
    // have been evaluated.
    keyed.emplace_back(platform::nfc(finding.title), std::move(finding));
  }
  // UTF-8 byte order is code point order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // Risk compares by its raw value, so high (4) comes before medium (3).
    if (a.second.risk != b.second.risk) return a.second.risk > b.second.risk;
    // Descending and case-sensitive: at equal risk "Beta" precedes "Alpha", and "apple" precedes
    // "Zoom" because "a" (0x61) is greater than "Z" (0x5A).
    return a.first > b.first;
  });
  // The old elements have been moved from and hold nothing useful. Clearing keeps the vector's
  // capacity, so refilling it with the same number of findings does not reallocate.
  findings.clear();
  for (auto& [key, finding] : keyed) findings.push_back(std::move(finding));
}

}  // namespace quillbay::ProtectionScanner
