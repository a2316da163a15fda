/*
 * Checks the functions that turn the overview page's state into its sizes, texts, moods and
 * progress values. Most tests walk a table: each case starts from an idle state, sets a few
 * fields, calls one function and compares the answer. Several of these functions try their rules
 * in order and take the first match, so cases often fill in the fields of a later rule as well, to
 * show that it loses. Functions that judge ages are given a fixed time, which lets the cases sit
 * exactly on either side of a limit.
 */
#include "Quillbay/views/overview/overview_presenter.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/clean/clean_report.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

using std::chrono::seconds;

// Ages are subtracted from this instant, so a limit such as 180 seconds is hit exactly and the
// real clock plays no part.
const Date kNow = dateFromSecondsSince1970(1'800'000'000);

// Expected texts use the same formatter as the page, so the tests pin the sentence around a size
// and not how the size is written.
std::string bytes(std::int64_t count) {
  return ByteFormat::string(count);
}

// One figure fills both free space fields, so no case depends on which of them a function reads.
VolumeStatus volume(std::int64_t total, std::int64_t free) {
  return {total, free, free, kNow};
}

// A volume of 1 TB with `used` of it taken.
OverviewState idleState(double used = 0.5) {
  OverviewState state;
  const std::int64_t total = 1'000'000'000'000;
  // The used share is cut to whole bytes and the rest is free: 0.9 leaves 100 GB of the 1 TB.
  state.volume = volume(total, total - static_cast<std::int64_t>(used * 1'000'000'000'000));
  return state;
}

RecentClean cleanedAgo(seconds age, std::int64_t estimated) {
  return {kNow - age, estimated};
}

// The sphere takes the smaller of the width and height left over, kept between 200 and 400. The
// height left is 280 less than the window's, or 300 less when compact: 720 gives 440. At 1400 ×
// 900 there is 864 by 620, capped at 400; at 500 × 400 only 16 by 100 is left, raised to 200.
TEST(OverviewMetrics, CompactBelow880WideOr700High) {
  struct Case {
    double width, height;
    bool compact;
    double sphere;
  } cases[] = {
      {880, 700, false, 344},  // AW = 880 − 96 − 40 − 400
      {879, 700, true, 395},   // compact: 879 − 96 − 28 − 360, AH = 400
      {880, 699, true, 396},   // AH = 699 − 300 = 399 and AW = 396
      {900, 720, false, 364},  // AW = 364, AH = 440
      {1400, 900, false, 400}, {1400, 1000, false, 400}, {500, 400, true, 200},  // never below 200
      {0, 0, true, 200},
  };
  for (const auto& c : cases) {
    const OverviewMetrics metrics = overviewMetrics(c.width, c.height);
    EXPECT_EQ(metrics.compact, c.compact) << c.width << " × " << c.height;
    EXPECT_DOUBLE_EQ(metrics.sphereSize, c.sphere) << c.width << " × " << c.height;
    // The gap and the text reserve are the 40 and 400, or 28 and 360 when compact, that the widths
    // above subtract.
    EXPECT_EQ(metrics.heroGap, c.compact ? 28 : 40);
    EXPECT_EQ(metrics.textReserve, c.compact ? 360 : 400);
  }
}

// The share is used over total: 375 free of 1000 is 62.5 %, shown as 63, and 376 free is 62.4 %,
// shown as 62. More free than total would make the used part negative, so it is held at 0.
TEST(OverviewVolumeLine, NamesTheDiskItsSizeAndTheUsedShare) {
  struct Case {
    const char* behaviour;
    std::optional<VolumeStatus> volume;
    long long percent;  // -1: no share in the line
  } cases[] = {
      {"no reading: the disk name alone", std::nullopt, -1},
      {"62.5 % rounds half away from zero", volume(1000, 375), 63},
      {"62.4 % rounds down", volume(1000, 376), 62},
      {"a total of 0 uses 0 %", volume(0, 0), 0},
      {"free above total is 0 %", volume(1000, 4000), 0},
      {"a full disk", volume(1000, 0), 100},
  };
  for (const auto& c : cases) {
    const std::string line = volumeLine(c.volume, QStringLiteral("Home")).toStdString();
    if (c.percent < 0) {
      EXPECT_EQ(line, "Home") << c.behaviour;
      // The checks below read the volume, which the case without a reading does not have.
      continue;
    }
    EXPECT_EQ(line,
              "Home · " + bytes(c.volume->total) + " · " + std::to_string(c.percent) + "% used")
        << c.behaviour;
    EXPECT_EQ(usedPercent(*c.volume), c.percent) << c.behaviour;
  }
}

// An empty label counts as none. The last part of the mount point is used then, with a trailing
// slash ignored, and "/" or an empty path has no such part and falls back to "Home".
TEST(OverviewVolumeLine, DiskNameFromLabelThenMountPoint) {
  struct Case {
    std::optional<std::string> label;
    const char* mountPoint;
    const char* name;
  } cases[] = {
      {"Data", "/home", "Data"},   {std::nullopt, "/home", "home"}, {"", "/mnt/disk/", "disk"},
      {std::nullopt, "/", "Home"}, {std::nullopt, "", "Home"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(startupDiskName(c.label, c.mountPoint).toStdString(), c.name) << c.mountPoint;
  }
}

// The order the cases pin is: no reading, a running clean, busy, a clean under 180 seconds old
// with an estimate above 0, scan results, and last how full the disk is.
TEST(OverviewHeadline, FirstMatchingRuleDecides) {
  struct Case {
    const char* behaviour;
    OverviewState state;
    std::string expected;
  };
  // The states are built up in blocks of their own and copied in, so no field set for one case
  // leaks into the next.
  std::vector<Case> cases;
  {
    OverviewState s = idleState();
    s.volume.reset();
    s.cleanPhase = Phase::running(0.5, "Moving to the Trash");
    cases.push_back({"no reading wins over everything", s, "Quillbay"});
  }
  {
    OverviewState s = idleState();
    s.cleanPhase = Phase::running(0.5, "Moving to the Trash");
    // A clean sets busy too, so the clean has to be asked about first or its own sentence would
    // not appear.
    s.busy = true;
    cases.push_back({"a running clean", s, "Making room."});
  }
  {
    OverviewState s = idleState();
    s.busy = true;
    s.lastReport = cleanedAgo(seconds(10), 5'000'000'000);
    cases.push_back({"busy wins over a fresh clean", s, "Taking a careful look."});
  }
  {
    // At 95 % used the fullness warning would apply as well; the fresh clean has to win over it.
    OverviewState s = idleState(0.95);
    s.lastReport = cleanedAgo(seconds(179), 5'000'000'000);
    cases.push_back({"a clean 179 s ago", s, bytes(5'000'000'000) + " cleared."});
  }
  {
    OverviewState s = idleState(0.95);
    // The limit is exclusive: 179 seconds still counts and 180 does not, which lets the fullness
    // rule through.
    s.lastReport = cleanedAgo(seconds(180), 5'000'000'000);
    cases.push_back({"180 s is too old", s, "Your computer is nearly full."});
  }
  {
    OverviewState s = idleState();
    // An estimate of 0 would read as nothing cleared, so the report is passed over even though it
    // is recent.
    s.lastReport = cleanedAgo(seconds(179), 0);
    cases.push_back({"nothing estimated: the rules below decide", s, "Plenty of room."});
  }
  // Both fullness limits include their own value: 0.9 is nearly full and 0.75 is filling up, while
  // 0.7499 is neither.
  cases.push_back({"used exactly 0.9", idleState(0.9), "Your computer is nearly full."});
  cases.push_back({"used exactly 0.75", idleState(0.75), "Your computer is filling up."});
  cases.push_back({"used 0.7499", idleState(0.7499), "Plenty of room."});
  {
    OverviewState s;
    // There is no share to compute from a total of 0; it counts as nothing used.
    s.volume = volume(0, 0);
    cases.push_back({"a total of 0", s, "Plenty of room."});
  }
  {
    OverviewState s = idleState(0.95);
    // A deep result counts as results, and results outrank the fullness rule: at 95 % used the
    // headline still speaks of what can be cleared.
    s.hasDeep = true;
    cases.push_back({"a deep result alone with nothing safe", s, "Nothing urgent to clear."});
  }
  {
    OverviewState s = idleState(0.95);
    s.hasFindings = true;
    // One byte is enough, as the rule asks for more than 0.
    s.safeBytes = 1;
    cases.push_back({"one safe byte", s, bytes(1) + " can go safely."});
  }
  {
    OverviewState s = idleState();
    s.hasArtifacts = true;
    s.safeBytes = 2'500'000'000;
    cases.push_back({"safe bytes after a scan", s, bytes(2'500'000'000) + " can go safely."});
  }
  for (const auto& c : cases)
    EXPECT_EQ(overviewHeadline(c.state, kNow).toStdString(), c.expected) << c.behaviour;
}

// The order is clean, scan, deep scan, project scan. The cases take the winning phase away one at
// a time to show the next, and the results flag matters only once nothing runs.
TEST(OverviewSubtitle, RunningPhasesInOrderThenResults) {
  const Phase clean = Phase::running(0.3, "Moving 4 items to the Trash");
  // Scan labels are put in lower case after "Checking", except the opening "Looking for caches",
  // which is already a sentence and would read wrongly with the prefix.
  const Phase scan = Phase::running(0.3, "Browser Caches");
  const Phase deep = Phase::running(std::nullopt, "Measuring your home folder");
  const Phase artifact = Phase::running(std::nullopt, "Looking for build output");
  struct Case {
    const char* behaviour;
    Phase clean, scan, deep, artifact;
    bool results;
    const char* expected;
  } cases[] = {
      {"the clean's label unchanged", clean, scan, deep, artifact, true,
       "Moving 4 items to the Trash"},
      {"the scan's label in lower case", {}, scan, deep, artifact, true, "Checking browser caches"},
      {"the scan's opening sentence as it is",
       {},
       Phase::running(std::nullopt, "Looking for caches"),
       deep,
       artifact,
       false,
       "Looking for caches"},
      {"the deep scan's label", {}, {}, deep, artifact, false, "Measuring your home folder"},
      {"the project scan's label", {}, {}, {}, artifact, false, "Looking for build output"},
      {"results",
       {},
       Phase::done(kNow),
       {},
       {},
       true,
       "Measured just now, in real disk blocks. Nothing is removed until you confirm."},
      {"first run",
       {},
       {},
       {},
       {},
       false,
       "A careful look at caches, build output and agent leftovers. Nothing is removed until "
       "you confirm."},
  };
  for (const auto& c : cases) {
    // A phase left as {} in the table is not running, so it yields to the one after it.
    OverviewState s = idleState();
    s.cleanPhase = c.clean;
    s.scanPhase = c.scan;
    s.deepPhase = c.deep;
    s.artifactPhase = c.artifact;
    s.hasFindings = c.results;
    EXPECT_EQ(overviewSubtitle(s).toStdString(), c.expected) << c.behaviour;
  }
}

// A missing reading and a total of 0 or below give 0.1, which avoids dividing by such a total.
// Otherwise it is free over total: 250 of 1000 is 0.25.
TEST(OverviewFreeFraction, FallsBackToATenthWithoutAUsableReading) {
  EXPECT_DOUBLE_EQ(freeFraction(std::nullopt), 0.1);
  EXPECT_DOUBLE_EQ(freeFraction(volume(0, 0)), 0.1);
  EXPECT_DOUBLE_EQ(freeFraction(volume(-5, 0)), 0.1);
  EXPECT_DOUBLE_EQ(freeFraction(volume(1000, 250)), 0.25);
}

// The report counts for less than 20 seconds, and one with an estimate of 0 still shows "done",
// unlike in the headline. A clean without a progress figure reports 0, and busy hides a report
// only a second old.
TEST(OverviewSphere, ModesByCleanBusyAndRecentReport) {
  struct Case {
    const char* behaviour;
    Phase clean;
    bool busy;
    std::optional<RecentClean> report;
    const char* mode;
    double progress;
  } cases[] = {
      {"a clean with progress", Phase::running(0.4, "Cleaning"), true, std::nullopt, "cleaning",
       0.4},
      {"a clean without progress", Phase::running(std::nullopt, "Cleaning"), true, std::nullopt,
       "cleaning", 0},
      {"busy", {}, true, cleanedAgo(seconds(1), 9), "scanning", 0},
      {"a report 19 s old", {}, false, cleanedAgo(seconds(19), 0), "done", 0},
      {"a report 20 s old", {}, false, cleanedAgo(seconds(20), 9), "idle", 0},
      {"nothing", {}, false, std::nullopt, "idle", 0},
  };
  for (const auto& c : cases) {
    OverviewState s = idleState();
    s.cleanPhase = c.clean;
    s.busy = c.busy;
    s.lastReport = c.report;
    const ParticleSphere::Mode mode = sphereMode(s, kNow);
    EXPECT_EQ(sphereModeName(mode).toStdString(), c.mode) << c.behaviour;
    EXPECT_DOUBLE_EQ(sphereModeProgress(mode), c.progress) << c.behaviour;
  }
}

// Two things make the fox happy: a clean under 120 seconds old that freed something, or a scan
// that ended under 30 seconds ago and left results. Busy comes before both, and both limits are
// exclusive. With neither, the fox sleeps.
TEST(OverviewFox, MoodsByBusyReportResultsAndScanEnd) {
  struct Case {
    const char* behaviour;
    bool busy;
    std::optional<RecentClean> report;
    bool results;
    Phase scan;
    FoxMascot::Mood mood;
  } cases[] = {
      {"busy", true, cleanedAgo(seconds(1), 9), true, {}, FoxMascot::Mood::running},
      {"a clean 119 s ago that freed bytes",
       false,
       cleanedAgo(seconds(119), 9),
       false,
       {},
       FoxMascot::Mood::happy},
      {"a clean 120 s ago", false, cleanedAgo(seconds(120), 9), false, {}, FoxMascot::Mood::asleep},
      {"a recent clean that freed nothing",
       false,
       cleanedAgo(seconds(5), 0),
       false,
       {},
       FoxMascot::Mood::asleep},
      {"no results, even after a fresh scan", false, std::nullopt, false,
       Phase::done(kNow - seconds(1)), FoxMascot::Mood::asleep},
      {"a scan done 29 s ago", false, std::nullopt, true, Phase::done(kNow - seconds(29)),
       FoxMascot::Mood::happy},
      {"a scan done 30 s ago", false, std::nullopt, true, Phase::done(kNow - seconds(30)),
       FoxMascot::Mood::asleep},
      {"results and no scan end", false, std::nullopt, true, {}, FoxMascot::Mood::asleep},
  };
  for (const auto& c : cases) {
    OverviewState s = idleState();
    s.busy = c.busy;
    s.lastReport = c.report;
    s.hasFindings = c.results;
    s.scanPhase = c.scan;
    EXPECT_EQ(foxMood(s, kNow), c.mood) << c.behaviour;
  }
}

// The first source that is active decides, even when it has no figure: a clean without progress
// gives none, although the pill has 0.7 and the scan 0.9. The scan's own progress is used only
// while no clean runs and the pill is not working.
TEST(OverviewOrbit, CleanThenWorkingPillThenScanProgress) {
  struct Case {
    const char* behaviour;
    Phase clean;
    IslandActivity island;
    std::optional<double> raw;
    std::optional<double> expected;
  } cases[] = {
      {"the clean's progress", Phase::running(0.2, "Cleaning"),
       IslandActivity::working("Scanning", "", 0.7), 0.9, 0.2},
      {"a clean without progress gives none", Phase::running(std::nullopt, "Cleaning"),
       IslandActivity::working("Scanning", "", 0.7), 0.9, std::nullopt},
      {"the working pill's progress", {}, IslandActivity::working("Scanning", "", 0.7), 0.9, 0.7},
      {"a working pill without progress",
       {},
       IslandActivity::working("Scanning", "", {}),
       0.9,
       std::nullopt},
      {"the scan's weighted progress", {}, IslandActivity::resting(), 0.9, 0.9},
      {"nothing runs", {}, IslandActivity::hidden(), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    OverviewState s = idleState();
    s.cleanPhase = c.clean;
    s.island = c.island;
    s.rawScanProgress = c.raw;
    EXPECT_EQ(orbitProgress(s), c.expected) << c.behaviour;
  }
}

TEST(OverviewResults, FindingsArtifactsOrADeepResult) {
  OverviewState s;
  EXPECT_FALSE(overviewHasResults(s));
  s.hasDeep = true;
  EXPECT_TRUE(overviewHasResults(s));
  // Cleared, so that the artifacts alone have to count as results and not the deep result set
  // before.
  s = {};
  s.hasArtifacts = true;
  EXPECT_TRUE(overviewHasResults(s));
}

TEST(OverviewRecentClean, TakesTheReportsStartAndEstimate) {
  CleanReport report;
  report.date = kNow - seconds(42);
  report.estimated = 123;
  // Differs from the estimate on purpose: the 123 expected below shows that the verified figure is
  // not the one taken.
  report.verified = 99;
  EXPECT_EQ(RecentClean::of(report), (RecentClean{kNow - seconds(42), 123}));
}

}  // namespace
}  // namespace quillbay
