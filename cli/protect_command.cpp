// `protect`: the read-only protection check from the command line.
#include <fmt/format.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/output.h"
#include "core/platform/paths.h"
#include "core/platform/text.h"
#include "core/protection/posture_checks.h"
#include "core/protection/protection_scanner.h"
#include "core/scan/installed_apps.h"

namespace quillbay::cli {

namespace {

// Three states: the first test asks whether there is an answer at all, the second what it is, so a
// check without a result shows "?" and not a failure.
std::string_view postureMark(const std::optional<bool>& ok) {
  if (!ok) return "?";
  return *ok ? "✓" : "✗";
}

}  // namespace

int protectCommand(const Invocation&) {
  const auto start = std::chrono::steady_clock::now();
  const std::string home = platform::homeFolder().string();
  const std::vector<InstalledApp> apps = AppInventory::installedApps(home, true);
  const std::vector<SecurityFinding> findings = ProtectionScanner::scan(home, apps);

  int worthALook = 0;
  for (const SecurityFinding& finding : findings) {
    // Counted before the filter below, and the total further down uses findings.size(), so
    // findings under low are left out of the list but not out of the total. Five findings, two of
    // them below low and one medium, print three entries and then "5 items, 1 worth a look".
    if (finding.risk >= Risk::medium) ++worthALook;
    if (finding.risk < Risk::low) continue;
    printLine(fmt::format("[{}] {} {} — {}", title(finding.risk), toString(finding.kind),
                          finding.title, finding.subtitle));
    printLine("      " + platform::joinedWith(finding.reasons, "; "));
  }
  // Taken before the posture checks run, so the figure covers the app inventory, the scan and the
  // printing of findings, but not posture.
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  printLine("");
  printLine(fmt::format("{} items, {} worth a look, {:.1f} s", findings.size(), worthALook,
                        elapsed.count()));

  for (const ProtectionScanner::PostureCheck& check : ProtectionScanner::posture()) {
    printLine(fmt::format("  {} {}: {}", postureMark(check.ok), check.title, check.detail));
  }
  return 0;
}

}  // namespace quillbay::cli
