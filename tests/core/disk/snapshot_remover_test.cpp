/*
 * Exercises SnapshotRemover from snapshot names to final tally, with fakes in place of the
 * command-line tools. Names become `deletelocalsnapshots` argument lists, each list goes through
 * the injected runner, and the deletions that fail for lack of permission are handed together to
 * an escalation step. Two routes are faked separately: tmutil through the runner passed to
 * `remove`, and osascript through a `ScopedSeam` on `CommandRunner`. Tests of a refused escalation
 * also script a snapshot listing, from which the tally is settled.
 */
#include "core/disk/snapshot_remover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/seam.h"
#include "tests/support/fake_runner.h"

namespace quillbay {
namespace {

using SnapshotRemover::Arguments;
using SnapshotRemover::Escalation;
using SnapshotRemover::Outcome;
using test::FakeRunner;

const std::string kTmutil = "/usr/bin/tmutil";

DiskInsights::LocalSnapshot snapshot(const std::string& name) {
  return DiskInsights::LocalSnapshot(name);
}

// "2025-03-01-101530" becomes "com.apple.TimeMachine.2025-03-01-101530.local".
std::string timeMachine(const std::string& date) {
  return "com.apple.TimeMachine." + date + ".local";
}

// The tool is given the bare date, not the full snapshot name, so prefix and suffix must be
// stripped before this point.
Arguments deletion(const std::string& date) {
  return {"deletelocalsnapshots", date};
}

// The runner the application passes: tmutil through the command runner.
SnapshotRemover::Runner through(FakeRunner& runner) {
  // Holds the fake by reference, so the fake must outlive the returned callable.
  return [&runner](const Arguments& args) { return runner.run(kTmutil, args, 120); };
}

// An escalation step that records what it was asked and answers `answer`.
struct RecordingEscalation {
  Escalation answer;
  // One entry per escalation, each holding the whole batch, so the size counts how often the user
  // would be asked.
  std::vector<std::vector<Arguments>> calls;
  SnapshotRemover::Escalate step() {
    // Captures `this`: the recorder has to stay alive and in place while the step is in use.
    return [this](const std::vector<Arguments>& lists) {
      calls.push_back(lists);
      return answer;
    };
  }
};

const Shell::Output kDone{0, "", ""};
// The mixed case is deliberate: a denial must be recognised whatever its capitalisation.
const Shell::Output kNotPermitted{1, "", "Operation NOT PERMITTED\n"};

TEST(SnapshotRemover, OnlyWellFormedTimeMachineSnapshotsAreDeleted) {
  // Only the first and last entries qualify. The others lack the Time Machine prefix, have
  // unpadded date parts, lack the ".local" suffix and the seconds, or use digits outside ASCII.
  const std::vector<DiskInsights::LocalSnapshot> snapshots = {
      snapshot(timeMachine("2025-03-01-101530")),
      snapshot("com.apple.os.update-ABC"),
      snapshot("com.apple.other.2025-03-01-101530"),
      snapshot(timeMachine("2025-3-1-1015")),
      snapshot("com.apple.TimeMachine.2025-03-02-1015"),
      // Arabic-Indic digits look like a date to a Unicode digit class, not to the tool.
      snapshot("com.apple.TimeMachine.\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa5-03-01-101530.local"),
      snapshot(timeMachine("2025-03-02-080000")),
  };
  // The expected list also fixes the order: deletions follow the order of the input.
  EXPECT_EQ(SnapshotRemover::deleteArguments(snapshots),
            (std::vector<Arguments>{deletion("2025-03-01-101530"), deletion("2025-03-02-080000")}));
  // A Time Machine kind on a name without the prefix is not deleted either.
  DiskInsights::LocalSnapshot relabelled = snapshot("com.apple.os.update-ABC");
  // Overwriting the kind makes it disagree with the name, which shows that the kind alone is not
  // enough to select a snapshot.
  relabelled.kind = DiskInsights::LocalSnapshot::Kind::timeMachine;
  EXPECT_TRUE(SnapshotRemover::deleteArguments({relabelled}).empty());
}

TEST(SnapshotRemover, NothingToDeleteRunsNothing) {
  FakeRunner runner;
  RecordingEscalation escalation;
  // Three ways to end up with no deletions: no input, only foreign names, and a Time Machine name
  // with a malformed date.
  const std::vector<std::vector<DiskInsights::LocalSnapshot>> lists = {
      {},
      {snapshot("com.apple.os.update-ABC"), snapshot("com.apple.other")},
      {snapshot(timeMachine("2025-3-1-1015"))},
  };
  for (const auto& snapshots : lists) {
    EXPECT_EQ(SnapshotRemover::remove(snapshots, through(runner), escalation.step()), Outcome{});
  }
  // Both fakes are shared by all the rounds, so one check after the loop covers every list.
  EXPECT_TRUE(runner.calls().empty());
  EXPECT_TRUE(escalation.calls.empty());
}

TEST(SnapshotRemover, FailuresAreSortedByTheirOutput) {
  FakeRunner runner;
  // Exit status 0 decides first: the words "permission denied" in the output must not send this
  // one to escalation.
  runner.script(kTmutil, deletion("2025-03-01-000001"), {0, "", "permission denied, yet done"});
  runner.script(kTmutil, deletion("2025-03-01-000002"), kNotPermitted);
  // A failure without permission wording is final and is not escalated.
  runner.script(kTmutil, deletion("2025-03-01-000003"), {1, "No such snapshot", ""});
  // Here the hint is on standard output and the status is 64, so neither the stream nor the exact
  // non-zero code may matter.
  runner.script(kTmutil, deletion("2025-03-01-000004"), {64, "must be ROOT", ""});
  RecordingEscalation escalation{{true, std::nullopt}, {}};
  Outcome outcome = SnapshotRemover::remove(
      {snapshot(timeMachine("2025-03-01-000001")), snapshot(timeMachine("2025-03-01-000002")),
       snapshot(timeMachine("2025-03-01-000003")), snapshot(timeMachine("2025-03-01-000004"))},
      through(runner), escalation.step());
  // Three removed: 000001 directly, 000002 and 000004 by the escalation. The one failure is
  // 000003.
  EXPECT_EQ(outcome, (Outcome{3, 1, true, std::nullopt}));
  ASSERT_EQ(escalation.calls.size(), 1u);
  EXPECT_EQ(escalation.calls[0],
            (std::vector<Arguments>{deletion("2025-03-01-000002"), deletion("2025-03-01-000004")}));
  EXPECT_EQ(runner.calls().size(), 4u);  // no listing after a successful escalation
}

TEST(SnapshotRemover, PermissionFailuresShareOnePasswordPrompt) {
  FakeRunner runner;
  runner.setDefault(kNotPermitted);
  FakeRunner osascript;
  osascript.setDefault(kDone);
  // The real escalation step reaches its tool through this seam, while the tmutil calls keep using
  // `runner`.
  platform::ScopedSeam<CommandRunner> seam(osascript);
  const std::vector<std::string> dates = {"2025-03-01-101530", "2025-03-02-101530",
                                          "2025-03-03-101530"};
  std::vector<DiskInsights::LocalSnapshot> snapshots;
  for (const auto& date : dates) snapshots.push_back(snapshot(timeMachine(date)));

  Outcome outcome = SnapshotRemover::remove(snapshots, through(runner),
                                            SnapshotRemover::removeWithAdministratorPrivileges);
  EXPECT_EQ(outcome, (Outcome{3, 0, true, std::nullopt}));
  ASSERT_EQ(osascript.calls().size(), 1u);
  // Joining the commands with `&&` in one script gives a single prompt, but also means the chain
  // stops at the first deletion that fails.
  EXPECT_EQ(osascript.calls()[0].args,
            (std::vector<std::string>{
                "-e",
                "do shell script \"/usr/bin/tmutil deletelocalsnapshots 2025-03-01-101530 && "
                "/usr/bin/tmutil deletelocalsnapshots 2025-03-02-101530 && /usr/bin/tmutil "
                "deletelocalsnapshots 2025-03-03-101530\" with administrator privileges with "
                "prompt \"Quillbay wants to remove Time Machine local snapshots. Your backups on "
                "the backup disk are not affected.\""}));
}

TEST(SnapshotRemover, ARefusedEscalationCountsWhatIsStillListed) {
  const std::vector<std::string> dates = {"2025-03-01-000001", "2025-03-01-000002",
                                          "2025-03-01-000003", "2025-03-01-000004",
                                          "2025-03-01-000005"};
  std::vector<DiskInsights::LocalSnapshot> snapshots;
  for (const auto& date : dates) snapshots.push_back(snapshot(timeMachine(date)));
  // Gives each case the same start: two direct deletions succeed, dates[2] fails for good, and
  // dates[1] and dates[4] need privileges.
  auto scripted = [&](FakeRunner& runner) {
    runner.script(kTmutil, deletion(dates[0]), kDone);
    runner.script(kTmutil, deletion(dates[1]), kNotPermitted);
    runner.script(kTmutil, deletion(dates[2]), {1, "", "Failed to delete"});
    runner.script(kTmutil, deletion(dates[3]), kDone);
    runner.script(kTmutil, deletion(dates[4]), {1, "", "Permission denied"});
  };
  const std::vector<std::string> listing = {"listlocalsnapshots", "/"};
  struct Case {
    const char* name;
    Shell::Output listing;
    Outcome outcome;
  };
  // The base is 2 removed and 1 failed. Each privileged snapshot still listed adds a failure, each
  // one gone adds a removal: with dates[1] gone that makes 3 and 2. dates[2] is listed too but
  // must not be counted twice.
  const std::vector<Case> cases = {
      // The dialog was cancelled: both privileged snapshots are still there.
      {"nothing done",
       {0,
        "Snapshots for disk /:\n" + timeMachine(dates[1]) + "\n" + timeMachine(dates[2]) + "\n" +
            timeMachine(dates[4]) + "\n",
        ""},
       {2, 3, true, "Cancelled"}},
      // The chain deleted the first and stopped at the second.
      {"first done",
       {0, "Snapshots for disk /:\n" + timeMachine(dates[2]) + "\n" + timeMachine(dates[4]) + "\n",
        ""},
       {3, 2, true, "Cancelled"}},
      // A listing that fails tells nothing: every privileged deletion failed.
      {"listing failed", {1, "", "tmutil: error"}, {2, 3, true, "Cancelled"}},
  };
  for (const auto& c : cases) {
    FakeRunner runner;
    scripted(runner);
    runner.script(kTmutil, listing, c.listing);
    // The script error carries no message.
    FakeRunner osascript;
    // With both streams empty, the expected error falls back to "Cancelled".
    osascript.setDefault({1, "", ""});
    platform::ScopedSeam<CommandRunner> seam(osascript);
    Outcome outcome = SnapshotRemover::remove(snapshots, through(runner),
                                              SnapshotRemover::removeWithAdministratorPrivileges);
    EXPECT_EQ(outcome, c.outcome) << c.name;
    EXPECT_EQ(osascript.calls().size(), 1u) << c.name;
    EXPECT_EQ(runner.callCount(kTmutil, listing), 1u) << c.name;
    // The listing has to come last, since an earlier one could not show what the interrupted chain
    // had deleted.
    EXPECT_EQ(runner.calls().back().args, listing) << c.name;
  }
}

TEST(SnapshotRemover, TheStandardEscalationReportsTheToolsError) {
  const std::vector<Arguments> lists = {deletion("2025-03-01-101530")};
  struct Case {
    const char* name;
    std::optional<Shell::Output> output;  // nothing: the tool is missing
    Escalation escalation;
  };
  // Messages lose their trailing newline, and one of only whitespace counts as none.
  const std::vector<Case> cases = {
      {"done", Shell::Output{0, "", ""}, {true, std::nullopt}},
      {"cancelled",
       Shell::Output{1, "", "0:161: execution error: User canceled. (-128)\n"},
       {false, "0:161: execution error: User canceled. (-128)"}},
      {"no message", Shell::Output{1, "", " \n"}, {false, "Cancelled"}},
      {"missing tool", std::nullopt, {false, "/usr/bin/osascript: not found"}},
  };
  for (const auto& c : cases) {
    FakeRunner runner;
    // Leaving the fake without a default answer plays the missing tool; the attempt is still
    // recorded as a call.
    if (c.output) runner.setDefault(*c.output);
    platform::ScopedSeam<CommandRunner> seam(runner);
    EXPECT_EQ(SnapshotRemover::removeWithAdministratorPrivileges(lists), c.escalation) << c.name;
    ASSERT_EQ(runner.calls().size(), 1u);
    EXPECT_EQ(runner.calls()[0].executable, "/usr/bin/osascript");
    EXPECT_EQ(runner.calls()[0].args[0], "-e");
  }
}

}  // namespace
}  // namespace quillbay
