/*
 * Feeds hand-built stray processes through grouping, then checks the texts and symbols shown for
 * groups and single processes. A process joins a group only when both kind and title match; groups
 * are ordered by summed memory and their members by start time. Ages are measured from one fixed
 * instant rather than the clock, so the expected texts stay the same on each run.
 */
#include "Quillbay/views/ai/stray_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace quillbay {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using Kind = StrayProcess::Kind;

const Date kStrayNow = parseIso8601("2026-06-10T12:00:00Z").value();

// The default start matters beyond age: a process id is its pid joined to its start, so processes
// left on the default have ids that differ only in the pid part.
StrayProcess process(std::int32_t pid, Kind kind, std::string command, std::int64_t memory,
                     Date started = kStrayNow - hours(20)) {
  StrayProcess p;
  p.pid = pid;
  p.started = started;
  p.command = std::move(command);
  p.kind = kind;
  p.memory = memory;
  return p;
}

const std::string kHeadless = "/opt/chrome/chrome --headless --remote-debugging-port=9222";

// Keeps both the order of the groups and the order inside each, so one comparison checks grouping
// and both sorts.
std::vector<std::vector<std::int32_t>> pids(const std::vector<StrayGroup>& groups) {
  std::vector<std::vector<std::int32_t>> out;
  for (const StrayGroup& group : groups) {
    out.emplace_back();
    for (const StrayProcess& p : group.processes) out.back().push_back(p.pid);
  }
  return out;
}

TEST(StrayGroups, SameKindAndTitleGroupOldestFirstLargerSumFirst) {
  const std::vector<StrayProcess> strays = {
      process(30, Kind::agentShell, "/bin/zsh -c /home/u/.claude/shell-snapshots/x", 900),
      process(11, Kind::testBrowser, kHeadless, 400, kStrayNow - hours(13)),
      process(12, Kind::testBrowser, kHeadless, 400, kStrayNow - hours(30)),
      // Same title, other kind: a group of its own.
      process(40, Kind::script, "Headless Chrome", 100),
  };
  const std::vector<StrayGroup> groups = strayGroups(strays);
  // The sums are 900, 400 + 400 = 800, and 100. Pid 12 started 30 hours ago and pid 11 only 13, so
  // 12 leads although it comes later in the input.
  EXPECT_EQ(pids(groups), (std::vector<std::vector<std::int32_t>>{{30}, {12, 11}, {40}}));
  // The group takes the id of its oldest member, here pid 12 at index 2.
  EXPECT_EQ(groups[1].id, strays[2].id());
  EXPECT_EQ(groups[1].memory, 800);
  EXPECT_EQ(groupTitle(groups[1]).toStdString(), "Headless Chrome × 2");
}

TEST(StrayGroups, EqualSumsComeInGroupIdOrderWhateverTheInputOrder) {
  std::vector<StrayProcess> strays = {
      process(7, Kind::toolServer, "/usr/bin/node a.js", 500),
      process(300, Kind::toolServer, "/usr/bin/node b.js", 500),
      process(21, Kind::toolServer, "/usr/bin/node c.js", 500),
      process(5, Kind::toolServer, "/usr/bin/node d.js", 900),
  };
  // next_permutation ends once it wraps round to sorted order, so starting sorted is what makes
  // the loop visit all 24 orders. The same comparison must be used in both calls.
  std::sort(strays.begin(), strays.end(),
            [](const StrayProcess& a, const StrayProcess& b) { return a.pid < b.pid; });
  // Pid 5 leads with 900 bytes. The other three tie at 500, and as text "21@" sorts before "300@",
  // which sorts before "7@"; a numeric comparison would put 7 first.
  do {
    // Ids are "<pid>@<start>", compared as text.
    EXPECT_EQ(pids(strayGroups(strays)),
              (std::vector<std::vector<std::int32_t>>{{5}, {21}, {300}, {7}}));
  } while (std::next_permutation(
      strays.begin(), strays.end(),
      [](const StrayProcess& a, const StrayProcess& b) { return a.pid < b.pid; }));
}

TEST(StrayGroups, AGroupOfThreeNamesItsCount) {
  const std::vector<StrayProcess> strays = {process(1, Kind::testBrowser, kHeadless, 1),
                                            process(2, Kind::testBrowser, kHeadless, 1),
                                            process(3, Kind::testBrowser, kHeadless, 1)};
  // Equal kind and title give one group. It is copied out because the returned vector is gone
  // after this statement.
  const StrayGroup group = strayGroups(strays).front();
  EXPECT_EQ(groupTitle(group).toStdString(), "Headless Chrome × 3");
  EXPECT_EQ(groupAccessibilityLabel(group).toStdString(), "Headless Chrome, 3 processes");
  EXPECT_EQ(groupAccessibilityHint(false).toStdString(),
            "Shows each process so you can quit them one at a time");
  EXPECT_EQ(groupAccessibilityHint(true).toStdString(), "Hides the list");
  EXPECT_EQ(groupToggleText(false).toStdString(), "Show each");
  EXPECT_EQ(groupToggleText(true).toStdString(), "Hide");
  EXPECT_TRUE(strayGroups({}).empty());
}

// Ages are cut down, not rounded: 47 h 59 min stays at 47 hours, and 71 h 59 min is 2 days because
// 71 / 24 leaves 2. The unit changes at exactly 48 hours, and a start in the future counts as 0
// hours.
TEST(StrayAge, HoursBelowTwoDaysThenWholeDays) {
  struct Case {
    std::chrono::seconds age;
    const char* text;
  } cases[] = {
      {hours(47) + minutes(59), "Running 47 hours"},
      {hours(48), "Running 2 days"},
      {minutes(10), "Running 0 hours"},
      {hours(1), "Running 1 hours"},
      {hours(71) + minutes(59), "Running 2 days"},
      {hours(72), "Running 3 days"},
      // A start the clock has not reached yet.
      {-hours(5), "Running 0 hours"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strayAgeText(kStrayNow - c.age, kStrayNow).toStdString(), c.text) << c.age.count();
  }
}

TEST(StrayQuit, MessageShowsTheCommandsFirst160Characters) {
  // The prefix is 17 characters, so the command has 217 and the preview keeps 143 of the x's. It
  // is plain ASCII, so substr's byte count equals the character count here.
  const std::string longCommand = "/usr/bin/python3 " + std::string(200, 'x');
  const StrayProcess p = process(9, Kind::script, longCommand, 1);
  EXPECT_EQ(quitTitle(p).toStdString(), "Quit " + p.title() + "?");
  EXPECT_EQ(quitMessage(p).toStdString(),
            "Quillbay asks it to close, like quitting an app. If you were still using it, start "
            "it again.\n\n" +
                longCommand.substr(0, 160));

  // In the last case the 159 a's and the accented letter make 160 characters but 161 code points.
  // Cutting by code points would strip the accent; the cut must drop only "zz".
  struct Case {
    const char* behaviour;
    std::string command;
    std::string preview;
  } cases[] = {
      {"short commands stay whole", "/bin/sleep 100", "/bin/sleep 100"},
      {"exactly 160 stay whole", std::string(160, 'a'), std::string(160, 'a')},
      {"161 lose the last", std::string(161, 'a'), std::string(160, 'a')},
      // An accented letter written as two code points is one character.
      {"characters as a reader counts them", std::string(159, 'a') + "e\u0301" + "zz",
       std::string(159, 'a') + "e\u0301"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(commandPreview(c.command).toStdString(), c.preview);
  }
}

TEST(StrayRow, SymbolsAndChipsByKindAndVerdict) {
  EXPECT_EQ(straySymbol(Kind::testBrowser).toStdString(), "macwindow");
  EXPECT_EQ(straySymbol(Kind::agentShell).toStdString(), "terminal");
  EXPECT_EQ(straySymbol(Kind::toolServer).toStdString(), "server.rack");
  EXPECT_EQ(straySymbol(Kind::automationHelper).toStdString(), "iphone.gen3");
  EXPECT_EQ(straySymbol(Kind::script).toStdString(), "scroll");
  // One chip name matches its enumerator and the other, "stray", does not, so the names can't be
  // derived from the enumerators.
  EXPECT_EQ(strayChipKind(StrayProcess::Verdict::checkFirst).toStdString(), "checkFirst");
  EXPECT_EQ(strayChipKind(StrayProcess::Verdict::likelyStray).toStdString(), "stray");
}

}  // namespace
}  // namespace quillbay
