/*
 * Deletes local Time Machine snapshots in two passes. remove first runs one command per snapshot
 * and sorts the results by exit status and output text into removed, failed or held back for lack
 * of permission. The held-back ones then go to the escalation step in a single call, and if that
 * fails a new listing decides which of them are gone. administratorScript and
 * removeWithAdministratorPrivileges supply a ready escalation step built on osascript.
 */
#include "core/disk/snapshot_remover.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/platform/text.h"

namespace quillbay::SnapshotRemover {

namespace {

constexpr std::array<std::string_view, 5> kPermissionWords = {"permission", "not permitted",
                                                              "privilege", "root", "denied"};
constexpr std::string_view kPrompt =
    "Quillbay wants to remove Time Machine local snapshots. Your backups on the backup disk are "
    "not affected.";
// The password dialog waits for the user.
constexpr double kEscalationTimeout = 600;

// Keeps the name beside the arguments because the arguments carry only the date, while the later
// listing is matched by full name.
struct Deletion {
  std::string name;  // the snapshot's
  Arguments arguments;
};

std::vector<Deletion> deletions(const std::vector<DiskInsights::LocalSnapshot>& snapshots) {
  std::vector<Deletion> result;
  for (const auto& snapshot : snapshots) {
    if (snapshot.kind != DiskInsights::LocalSnapshot::Kind::timeMachine) continue;
    if (auto date = DiskInsights::timeMachineDateText(snapshot.name)) {
      result.push_back({snapshot.name, {"deletelocalsnapshots", *date}});
    }
  }
  return result;
}

// Both output streams are searched, lowercased to match the lowercase words. One hit anywhere is
// enough, so a message that merely mentions "root" counts too.
bool isPermissionFailure(const Shell::Output& output) {
  const std::string text = platform::lowercased(output.err + output.out);
  return std::any_of(kPermissionWords.begin(), kPermissionWords.end(),
                     [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

}  // namespace

std::vector<Arguments> deleteArguments(const std::vector<DiskInsights::LocalSnapshot>& snapshots) {
  std::vector<Arguments> lists;
  for (Deletion& deletion : deletions(snapshots)) lists.push_back(std::move(deletion.arguments));
  return lists;
}

Outcome remove(const std::vector<DiskInsights::LocalSnapshot>& snapshots, const Runner& run,
               const Escalate& escalate) {
  Outcome outcome;
  std::vector<Deletion> privileged;
  for (Deletion& deletion : deletions(snapshots)) {
    const Shell::Output output = run(deletion.arguments);
    if (output.status == 0) {
      ++outcome.removed;
    } else if (isPermissionFailure(output)) {
      privileged.push_back(std::move(deletion));
    } else {
      ++outcome.failed;
    }
  }
  // Without a permission failure the escalation step is not called, so no password prompt appears
  // and askedForPassword stays false.
  if (privileged.empty()) return outcome;

  std::vector<Arguments> lists;
  for (const Deletion& deletion : privileged) lists.push_back(deletion.arguments);
  const Escalation escalation = escalate(lists);
  outcome.askedForPassword = true;
  outcome.message = escalation.message;
  if (escalation.success) {
    outcome.removed += static_cast<int>(privileged.size());
    return outcome;
  }
  // The chain may have deleted some snapshots before it stopped: ask what is left.
  const Shell::Output listing = run({"listlocalsnapshots", "/"});
  if (listing.status != 0) {
    outcome.failed += static_cast<int>(privileged.size());
    return outcome;
  }
  const auto remaining = DiskInsights::localSnapshots(listing.out);
  // With three held back and a chain that stopped at the second, the listing still names two, so
  // removed grows by 1 and failed by 2.
  for (const Deletion& deletion : privileged) {
    const bool stayed =
        std::any_of(remaining.begin(), remaining.end(),
                    [&](const DiskInsights::LocalSnapshot& s) { return s.name == deletion.name; });
    ++(stayed ? outcome.failed : outcome.removed);
  }
  return outcome;
}

std::string administratorScript(const std::vector<Arguments>& lists) {
  std::vector<std::string> commands;
  for (const Arguments& arguments : lists) {
    // Arguments are joined by spaces with no quoting, so each must be a plain word, as the fixed
    // verb and the date text are.
    commands.push_back("/usr/bin/tmutil " + platform::joinedWith(arguments, " "));
  }
  return "do shell script \"" + platform::joinedWith(commands, " && ") +
         "\" with administrator privileges with prompt \"" + std::string(kPrompt) + "\"";
}

Escalation removeWithAdministratorPrivileges(const std::vector<Arguments>& lists) {
  const Shell::Output output =
      Shell::run("/usr/bin/osascript", {"-e", administratorScript(lists)}, kEscalationTimeout);
  if (output.status == 0) return {true, std::nullopt};
  // Trimmed first, so an error text of blanks alone also falls back to the fixed word.
  std::string message = platform::trimmed(output.err);
  if (message.empty()) message = "Cancelled";
  return {false, message};
}

}  // namespace quillbay::SnapshotRemover
