/*
 * Pins down the rules that turn disk, scan and clean state into what the overview page shows: its
 * sizes, texts, sphere, fox, progress and buttons, then the summary rows, feature tiles and access
 * banner. Many tests are tables: each row starts from a quiet half-full disk or empty inputs,
 * changes a few fields, calls one rule function and compares the result under the row's
 * description. Rules that depend on age get the present time as an argument, so the tests pass
 * fixed instants and can sit one second either side of a limit. The order of the rules matters as
 * much as their results, so many rows set several conditions at once to show which one wins.
 */
#include "Quillbay/views/overview/overview_rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "Quillbay/theme/palette.h"
#include "core/clean/clean_report.h"
#include "core/vocabulary/byte_format.h"
#include "tests/support/scoped_launch_arguments.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using std::chrono::seconds;

// A fixed present, so that ages such as 179 s and 180 s are exact and don't depend on when the
// tests run.
const Date kNow = dateFromSecondsSince1970(1'800'000'000);

// Expected texts take their sizes from the formatter itself, so these tests check the wording
// around a size and not how the size is written.
std::string bytes(std::int64_t count) {
  return ByteFormat::string(count);
}

// The one free figure fills both middle fields, so a case built here can't tell which of the two a
// rule reads.
VolumeStatus volume(std::int64_t total, std::int64_t free) {
  return {total, free, free, kNow};
}

// A volume of 1 TB with `used` of it taken.
OverviewState idleState(double used = 0.5) {
  // Everything else stays at its default: no results, no report and not busy. The share becomes
  // free bytes, so 0.95 leaves 50'000'000'000 of the 1'000'000'000'000 free; the cast drops any
  // fraction of a byte.
  OverviewState state;
  const std::int64_t total = 1'000'000'000'000;
  state.volume = volume(total, total - static_cast<std::int64_t>(used * 1'000'000'000'000));
  return state;
}

// The second value is the clean's estimate. An estimate of 0 matters to the headline and the fox,
// but not to the sphere.
RecentClean cleanedAgo(seconds age, std::int64_t estimated) {
  return {kNow - age, estimated};
}

// Both limits are exclusive: 880 × 700 is still the wide layout, and one less in either direction
// makes it compact. The sphere takes the smaller of the width and height left over, held between
// 200 and 400. At 1400 × 900 the width leaves 864, which is cut to 400; at 500 × 400 it leaves
// only 16, which is raised to 200.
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
  // The gap and the text reserve are part of the width sum, so a change to either also moves the
  // sphere sizes in the table.
  for (const auto& c : cases) {
    const OverviewMetrics metrics = overviewMetrics(c.width, c.height);
    EXPECT_EQ(metrics.compact, c.compact) << c.width << " × " << c.height;
    EXPECT_DOUBLE_EQ(metrics.sphereSize, c.sphere) << c.width << " × " << c.height;
    EXPECT_EQ(metrics.heroGap, c.compact ? 28 : 40);
    EXPECT_EQ(metrics.textReserve, c.compact ? 360 : 400);
  }
}

// The share is the used part of the total: 375 free of 1000 gives 62.5, shown as 63, and 376 free
// gives 62.4, shown as 62. Free space above the total would give a negative share, which is held
// at 0.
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
      // The row marked -1 has no volume, and the checks below dereference it. A new row without a
      // reading must be marked -1 too.
      continue;
    }
    EXPECT_EQ(line,
              "Home · " + bytes(c.volume->total) + " · " + std::to_string(c.percent) + "% used")
        << c.behaviour;
    EXPECT_EQ(usedPercent(*c.volume), c.percent) << c.behaviour;
  }
}

// An empty label counts as no label. The name is then the last part of the mount point, with a
// closing slash ignored, so "/mnt/disk/" gives "disk". The root and an empty path have no last
// part and give "Home".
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

// The rules are tried from the top: no reading, a running clean, busy, a fresh clean, results, and
// last how full the disk is. Moving one changes the headline whenever two conditions hold
// together, which is what many of these cases set up.
TEST(OverviewHeadline, FirstMatchingRuleDecides) {
  struct Case {
    const char* behaviour;
    OverviewState state;
    std::string expected;
  };
  std::vector<Case> cases;
  {
    OverviewState s = idleState();
    // A clean is running as well, so this fails if the missing reading isn't checked first.
    s.volume.reset();
    s.cleanPhase = Phase::running(0.5, "Moving to the Trash");
    cases.push_back({"no reading wins over everything", s, "Quillbay"});
  }
  {
    OverviewState s = idleState();
    s.cleanPhase = Phase::running(0.5, "Moving to the Trash");
    s.busy = true;
    cases.push_back({"a running clean", s, "Making room."});
  }
  {
    OverviewState s = idleState();
    s.busy = true;
    // Ten seconds is well inside the window for a fresh clean, so only the busy rule can keep
    // "cleared" from showing.
    s.lastReport = cleanedAgo(seconds(10), 5'000'000'000);
    cases.push_back({"busy wins over a fresh clean", s, "Taking a careful look."});
  }
  {
    // At 95% full the disk would earn "nearly full", so this shows that a fresh clean comes before
    // the usage rules. The next case is one second older and falls through to them.
    OverviewState s = idleState(0.95);
    s.lastReport = cleanedAgo(seconds(179), 5'000'000'000);
    cases.push_back({"a clean 179 s ago", s, bytes(5'000'000'000) + " cleared."});
  }
  {
    OverviewState s = idleState(0.95);
    s.lastReport = cleanedAgo(seconds(180), 5'000'000'000);
    cases.push_back({"180 s is too old", s, "Your computer is nearly full."});
  }
  {
    OverviewState s = idleState();
    // Recent enough to count, but with 0 estimated there is no figure to announce, so the
    // half-full disk decides.
    s.lastReport = cleanedAgo(seconds(179), 0);
    cases.push_back({"nothing estimated: the rules below decide", s, "Plenty of room."});
  }
  // Both usage limits are inclusive: 0.9 is already nearly full and 0.75 is already filling up,
  // while 0.7499 is still plenty of room.
  cases.push_back({"used exactly 0.9", idleState(0.9), "Your computer is nearly full."});
  cases.push_back({"used exactly 0.75", idleState(0.75), "Your computer is filling up."});
  cases.push_back({"used 0.7499", idleState(0.7499), "Plenty of room."});
  {
    OverviewState s;
    // A reading with a total of 0 is still a reading, so the headline isn't the bare name; its
    // used share counts as 0.
    s.volume = volume(0, 0);
    cases.push_back({"a total of 0", s, "Plenty of room."});
  }
  {
    OverviewState s = idleState(0.95);
    // Any result keeps the usage rules from being reached, so even a disk at 95% doesn't say it is
    // nearly full here.
    s.hasDeep = true;
    cases.push_back({"a deep result alone with nothing safe", s, "Nothing urgent to clear."});
  }
  {
    OverviewState s = idleState(0.95);
    s.hasFindings = true;
    // A single byte is enough to change the headline from "Nothing urgent to clear." to an offer.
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

// Running phases are tried in the order clean, scan, deep scan, project scan, and the results or
// first-run text comes only when none of them runs. The early rows leave the later phases running,
// so each row also proves its place in that order.
TEST(OverviewSubtitle, RunningPhasesInOrderThenResults) {
  const Phase clean = Phase::running(0.3, "Moving 4 items to the Trash");
  const Phase scan = Phase::running(0.3, "Browser Caches");
  // Progress is left out here, so a label must show for a running phase even when there is no
  // fraction to go with it.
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
    // The busy flag stays off in every row, so the subtitle has to follow the phases alone.
    OverviewState s = idleState();
    s.cleanPhase = c.clean;
    s.scanPhase = c.scan;
    s.deepPhase = c.deep;
    s.artifactPhase = c.artifact;
    s.hasFindings = c.results;
    EXPECT_EQ(overviewSubtitle(s).toStdString(), c.expected) << c.behaviour;
  }
}

// A total of 0 or below can't be divided by, so it is treated like a missing reading. That differs
// from the used share in the volume line, where a total of 0 gives 0%.
TEST(OverviewFreeFraction, FallsBackToATenthWithoutAUsableReading) {
  EXPECT_DOUBLE_EQ(freeFraction(std::nullopt), 0.1);
  EXPECT_DOUBLE_EQ(freeFraction(volume(0, 0)), 0.1);
  EXPECT_DOUBLE_EQ(freeFraction(volume(-5, 0)), 0.1);
  EXPECT_DOUBLE_EQ(freeFraction(volume(1000, 250)), 0.25);
}

// A running clean comes first, then busy, then a report younger than 20 s. The 19 s row has an
// estimate of 0 and still gives "done", so here only the report's age counts, unlike the headline
// and the fox.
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
    // Modes without a progress of their own report 0, and so does a clean whose progress isn't
    // known.
    EXPECT_DOUBLE_EQ(sphereModeProgress(mode), c.progress) << c.behaviour;
  }
}

// Busy wins over everything. After that the fox is happy for 120 s after a clean with a non-zero
// estimate, or for 30 s after a scan ends, but the scan counts only if there are results. Both
// windows exclude their limit: 119 s and 29 s are happy, 120 s and 30 s are asleep.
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

// The first source that is running decides, even if it has no progress to give. A clean without
// progress gives none and must not fall through to the pill's 0.7 or the scan's 0.9, which would
// show another job's progress.
TEST(OverviewOrbit, CleanThenWorkingPillThenScanProgress) {
  struct Case {
    const char* behaviour;
    Phase clean;
    PillActivity pillActivity;
    std::optional<double> raw;
    std::optional<double> expected;
  } cases[] = {
      {"the clean's progress", Phase::running(0.2, "Cleaning"),
       PillActivity::working("Scanning", "", 0.7), 0.9, 0.2},
      {"a clean without progress gives none", Phase::running(std::nullopt, "Cleaning"),
       PillActivity::working("Scanning", "", 0.7), 0.9, std::nullopt},
      {"the working pill's progress", {}, PillActivity::working("Scanning", "", 0.7), 0.9, 0.7},
      {"a working pill without progress",
       {},
       PillActivity::working("Scanning", "", {}),
       0.9,
       std::nullopt},
      {"the scan's weighted progress", {}, PillActivity::resting(), 0.9, 0.9},
      {"nothing runs", {}, PillActivity::hidden(), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    OverviewState s = idleState();
    s.cleanPhase = c.clean;
    s.pillActivity = c.pillActivity;
    s.rawScanProgress = c.raw;
    // The optionals are compared exactly, so the chosen progress must be handed on without any
    // arithmetic.
    EXPECT_EQ(orbitProgress(s), c.expected) << c.behaviour;
  }
}

TEST(OverviewResults, FindingsArtifactsOrADeepResult) {
  OverviewState s;
  EXPECT_FALSE(overviewHasResults(s));
  s.hasDeep = true;
  EXPECT_TRUE(overviewHasResults(s));
  // Clears the deep result, so that the next check rests on artifacts alone.
  s = {};
  s.hasArtifacts = true;
  EXPECT_TRUE(overviewHasResults(s));
}

// The estimate and the verified figure differ on purpose: taking 99 instead of 123 fails here.
TEST(OverviewRecentClean, TakesTheReportsStartAndEstimate) {
  CleanReport report;
  report.date = kNow - seconds(42);
  report.estimated = 123;
  report.verified = 99;
  EXPECT_EQ(RecentClean::of(report), (RecentClean{kNow - seconds(42), 123}));
}

// Truncating means 0.999 reads "99%", so "100%" isn't shown before the work is done. Values
// outside 0 to 1 are held at the nearer end, and a NaN is treated like missing progress, since it
// has no whole-number value to convert to.
TEST(ScanControlsProgress, TruncatedPercentOrEllipsis) {
  struct Case {
    std::optional<double> progress;
    const char* text;
  } cases[] = {
      {std::nullopt, "…"}, {0.999, "99%"},      {0.0, "0%"},  {0.5, "50%"},  {1.0, "100%"},
      {0.0099, "0%"},      {std::nan(""), "…"}, {-0.2, "0%"}, {7.0, "100%"},  // held at the nearer
                                                                              // end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(progressText(c.progress).toStdString(), c.text)
        << (c.progress ? std::to_string(*c.progress) : "none");
  }
}

// The arguments are, in order: busy, a clean is running, there are results, the progress and the
// ticked safe bytes. With three flags in a row, a swapped pair still compiles. The 5000 ticked
// bytes show that the tidy button is withheld while anything runs.
TEST(ScanControlsShape, BusyScanShowsStopAndABusyCleanDoesNot) {
  const ScanControls scan = scanControls(true, false, true, 0.42, 5000);
  EXPECT_EQ(scan.shape, ScanControls::Shape::busy);
  EXPECT_EQ(scan.orbTitle.toStdString(), "42%");
  EXPECT_TRUE(scan.orbBusy);
  EXPECT_TRUE(scan.showsStop);
  EXPECT_FALSE(scan.tidyText);

  // Differs from the scan above in the second flag and the progress: a running clean offers no
  // Stop, and its missing progress becomes the ellipsis.
  const ScanControls clean = scanControls(true, true, true, std::nullopt, 5000);
  EXPECT_EQ(clean.shape, ScanControls::Shape::busy);
  EXPECT_EQ(clean.orbTitle.toStdString(), "…");
  EXPECT_FALSE(clean.showsStop);
  EXPECT_FALSE(clean.tidyText);
}

TEST(ScanControlsShape, FirstScanIsTheOrbAlone) {
  // The leftover progress of 0.3 and the 5000 ticked bytes must both be ignored: when nothing runs
  // the orb says "Scan", and without results there is nothing to tidy.
  const ScanControls first = scanControls(false, false, false, 0.3, 5000);
  EXPECT_EQ(first.shape, ScanControls::Shape::firstScan);
  EXPECT_EQ(first.orbTitle.toStdString(), "Scan");
  EXPECT_FALSE(first.orbBusy);
  EXPECT_FALSE(first.showsStop);
  EXPECT_FALSE(first.tidyText);
}

// Only one of the two buttons stands out at a time. With 0 ticked bytes "Let me look" is
// prominent; from 1 byte on, the tidy button appears and the other turns quiet.
TEST(ScanControlsShape, TickedSafeBytesAddTheTidyButtonAndQuietLetMeLook) {
  const ScanControls none = scanControls(false, false, true, std::nullopt, 0);
  EXPECT_EQ(none.shape, ScanControls::Shape::results);
  EXPECT_TRUE(none.letMeLookProminent);
  EXPECT_FALSE(none.tidyText);

  const ScanControls ticked = scanControls(false, false, true, std::nullopt, 1);
  EXPECT_FALSE(ticked.letMeLookProminent);
  // Asserted rather than expected, because the next line dereferences the text.
  ASSERT_TRUE(ticked.tidyText);
  EXPECT_EQ(ticked.tidyText->toStdString(), "Tidy the safe ones · " + ByteFormat::string(1));

  const ScanControls big = scanControls(false, false, true, std::nullopt, 3'400'000'000);
  EXPECT_EQ(big.tidyText->toStdString(),
            "Tidy the safe ones · " + ByteFormat::string(3'400'000'000));
}

// Without a remembered page the button leads to cleanup.
TEST(ScanControlsLetMeLook, ReturnsToTheLastTidyPage) {
  EXPECT_EQ(letMeLookPage(std::nullopt), Page::cleanup);
  EXPECT_EQ(letMeLookPage(Page::apps), Page::apps);
  EXPECT_EQ(letMeLookPage(Page::ai), Page::ai);
}

using std::chrono::hours;
using Decision = SessionReview::Row::Decision;

const Date kSummaryNow = parseIso8601("2026-06-10T12:00:00Z").value();
const std::string kHome = "/home/u";

// Builds a session with one row per decision, each of the same size. The working folder lies one
// level below the repo and is called "src", so a caption that took its name from there instead of
// the repo would fail.
SessionReview review(const std::string& repo, bool running, std::vector<Decision> decisions,
                     std::int64_t bytesEach = 1000) {
  SessionReview r;
  r.session.tool = "claude-code";
  r.session.sessionID = repo;
  r.session.cwd = repo + "/src";
  r.session.repo = repo;
  // A session counts as still running when it has no end time.
  if (!running) r.session.ended = kSummaryNow - hours(1);
  for (std::size_t i = 0; i < decisions.size(); ++i) {
    SessionReview::Row row;
    row.id = repo + std::to_string(i);
    row.decision = decisions[i];
    row.bytes = bytesEach;
    r.rows.push_back(row);
  }
  return r;
}

// The path is the same on each call and only the size differs, so tests that count folders count
// entries, not distinct paths.
Artifact artifact(std::int64_t bytes) {
  Artifact a;
  a.path = kHome + "/src/app/target";
  a.project = kHome + "/src/app";
  a.bytes = bytes;
  return a;
}

// Reduces rows to their ids, so that one comparison covers order, missing rows and extra rows.
std::vector<SummaryRow::Id> ids(const std::vector<SummaryRow>& rows) {
  std::vector<SummaryRow::Id> out;
  for (const auto& row : rows) out.push_back(row.id);
  return out;
}

// Returns a reference into the given rows, so the vector must outlive it; don't pass a temporary.
const SummaryRow& rowOf(const std::vector<SummaryRow>& rows, SummaryRow::Id id) {
  for (const auto& row : rows) {
    if (row.id == id) return row;
  }
  ADD_FAILURE() << "no row " << static_cast<int>(id);
  // Recording a failure doesn't stop the test, so there must still be something to return. Being
  // static, this row stays valid after the call.
  static const SummaryRow none;
  return none;
}

// The name is that of the first review's repo. Only remove and quit count as decisions to make:
// the second case has 2 + 1 + 2 = 5, leaving out the keep. Parts with a count of 0 are dropped,
// and without reviews the caption is empty.
TEST(SessionsCaption, ProjectThenActionsThenRunningSessions) {
  struct Case {
    const char* behaviour;
    std::vector<SessionReview> reviews;
    const char* caption;
  } cases[] = {
      {"no actions and nothing running: the project alone",
       {review("/home/u/src/quill", false, {Decision::keep, Decision::inProgress})},
       "quill"},
      {"five actions across reviews and two running",
       {review("/home/u/src/quill", true, {Decision::remove, Decision::quit, Decision::keep}),
        review("/home/u/src/bay", false, {Decision::remove}),
        review("/home/u/src/tern", true, {Decision::quit, Decision::remove})},
       "quill · 5 to decide · 2 still running"},
      {"running only",
       {review("/home/u/src/quill", true, {Decision::keep})},
       "quill · 1 still running"},
      {"no reviews", {}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sessionsCaption(c.reviews).toStdString(), c.caption) << c.behaviour;
  }
}

// The size stays even at 0 bytes, while the running part appears only from one stray on.
TEST(AiCaption, SafeSizeAlwaysThenStrays) {
  EXPECT_EQ(aiCaption(0, 1).toStdString(), ByteFormat::string(0) + " safe · 1 still running");
  EXPECT_EQ(aiCaption(0, 0).toStdString(), ByteFormat::string(0) + " safe");
  EXPECT_EQ(aiCaption(2'000'000, 3).toStdString(),
            ByteFormat::string(2'000'000) + " safe · 3 still running");
}

// Access is needed when nothing was found and no root could be walked. A cloud root is skipped
// even with access, but a root under Containers only without it. One walkable root, or any build
// output found, is enough to clear the note.
TEST(BuildCaption, AccessNoteOrFolderCount) {
  const std::vector<Artifact> none;
  const std::vector<Artifact> one{artifact(10)};
  const std::vector<std::string> cloudRoots{kHome + "/Library/Mobile Documents/src"};
  const std::vector<std::string> mixedRoots{kHome + "/Library/Mobile Documents/src",
                                            kHome + "/src"};
  const std::vector<std::string> privateRoots{kHome + "/Library/Containers/dev"};
  const std::vector<std::string> noRoots;

  EXPECT_FALSE(projectsNeedAccess(none, noRoots, kHome)) << "no roots at all, with access";
  EXPECT_TRUE(projectsNeedAccess(none, cloudRoots, kHome)) << "every root skipped";
  EXPECT_FALSE(projectsNeedAccess(none, mixedRoots, kHome)) << "one root walked";
  EXPECT_FALSE(projectsNeedAccess(one, cloudRoots, kHome)) << "build output found";
  EXPECT_FALSE(projectsNeedAccess(none, privateRoots, kHome)) << "with access";
  {
    // Held in a block of its own because the checks above rely on access, which this argument
    // takes away. Without access even an empty list of roots needs the note.
    test::ScopedLaunchArguments noAccess({"--no-fda"});
    EXPECT_TRUE(projectsNeedAccess(none, privateRoots, kHome)) << "without access";
    EXPECT_TRUE(projectsNeedAccess(none, noRoots, kHome)) << "no roots, without access";
  }

  EXPECT_EQ(buildCaption(true, 0).toStdString(), "Your projects folder can't be read");
  EXPECT_EQ(buildCaption(false, 0).toStdString(), "0 build folders");
  EXPECT_EQ(buildCaption(false, 1).toStdString(), "1 build folders");
  EXPECT_EQ(buildCaption(false, 12).toStdString(), "12 build folders");
}

// The first entry gives the name, and the closing slash of "/Downloads/" must not leave it empty.
// With no entries the baseline decides: none means tracking hasn't begun, while an existing one
// means nothing grew enough to list.
TEST(GrowthCaption, FirstFolderSinceTheBaselineOrTrackingState) {
  // Fixes the time zone, so that the wording of "2 days ago" can't depend on the machine's own.
  test::ScopedEnv zone("TZ", "UTC");
  const std::vector<GrowthEntry> grew{{kHome + "/Downloads/", 100, 900}, {kHome + "/Music", 0, 5}};
  const std::vector<GrowthEntry> none;
  EXPECT_EQ(growthCaption(grew, kSummaryNow - hours(48), kSummaryNow).toStdString(),
            "Downloads, since 2 days ago");
  EXPECT_EQ(growthCaption(grew, std::nullopt, kSummaryNow).toStdString(), "Downloads, since last scan");
  EXPECT_EQ(growthCaption(none, std::nullopt, kSummaryNow).toStdString(),
            "Tracked from your next scan on");
  EXPECT_EQ(growthCaption(none, kSummaryNow - hours(1), kSummaryNow).toStdString(),
            "Nothing grew by more than 512 MB");
}

// The third place goes to sessions if there are any, otherwise to the AI row if it has bytes or
// strays. With neither, the row is left out and build output moves up, giving four rows instead of
// five.
TEST(SummaryRows, OrderAndTheThirdRowsChoice) {
  const std::vector<SessionReview> reviews{review("/home/u/src/quill", false, {Decision::remove})};
  struct Case {
    const char* behaviour;
    bool sessions;
    std::int64_t aiBytes;
    std::size_t strays;
    std::vector<SummaryRow::Id> expected;
  } cases[] = {
      {"sessions replace the AI row",
       true,
       5000,
       1,
       {SummaryRow::Id::safe, SummaryRow::Id::review, SummaryRow::Id::sessions,
        SummaryRow::Id::build, SummaryRow::Id::growth}},
      {"AI bytes",
       false,
       1,
       0,
       {SummaryRow::Id::safe, SummaryRow::Id::review, SummaryRow::Id::ai, SummaryRow::Id::build,
        SummaryRow::Id::growth}},
      {"a stray process alone",
       false,
       0,
       1,
       {SummaryRow::Id::safe, SummaryRow::Id::review, SummaryRow::Id::ai, SummaryRow::Id::build,
        SummaryRow::Id::growth}},
      {"neither",
       false,
       0,
       0,
       {SummaryRow::Id::safe, SummaryRow::Id::review, SummaryRow::Id::build,
        SummaryRow::Id::growth}},
  };
  for (const auto& c : cases) {
    SummaryInputs in;
    if (c.sessions) in.sessionReviews = reviews;
    in.aiBytes = c.aiBytes;
    in.strayCount = c.strays;
    EXPECT_EQ(ids(summaryRows(in, kSummaryNow)), c.expected) << c.behaviour;
  }
}

TEST(SummaryRows, FiguresTextsLoadingAndActions) {
  test::ScopedEnv zone("TZ", "UTC");
  // Only rows marked for removal add to the size: 2 × 3000 + 1 × 500 = 6500, with the kept 500
  // left out. The same rows give the caption's 3 to decide.
  const std::vector<SessionReview> reviews{
      review("/home/u/src/quill", true, {Decision::remove, Decision::remove}, 3000),
      review("/home/u/src/bay", false, {Decision::remove, Decision::keep}, 500)};
  const std::vector<Artifact> artifacts{artifact(4000), artifact(6000)};
  // Music grew far more but stands second. The growth row must take the first entry as given,
  // without sorting or adding up.
  const std::vector<GrowthEntry> grew{{kHome + "/Downloads", 1000, 9000},
                                      {kHome + "/Music", 0, 90000}};
  SummaryInputs in;
  in.safeBytes = 0;
  in.reviewBytes = 7000;
  in.sessionReviews = reviews;
  in.artifacts = artifacts;
  in.home = kHome;
  in.grew = grew;
  in.growthBaseline = kSummaryNow - hours(3);
  // The project scan is left off, so the build row must not show as loading while the safe and
  // growth rows do.
  in.scanRunning = true;
  in.deepRunning = true;
  const auto rows = summaryRows(in, kSummaryNow);

  const SummaryRow& safe = rowOf(rows, SummaryRow::Id::safe);
  EXPECT_EQ(safe.title.toStdString(), "Safe to clear");
  EXPECT_EQ(safe.caption.toStdString(), "Rebuilds itself");
  EXPECT_EQ(safe.symbol.toStdString(), "sparkles");
  EXPECT_EQ(safe.colors[0], Theme::sky());
  EXPECT_EQ(safe.bytes, 0) << "rows 1 and 2 show also with 0 bytes";
  EXPECT_TRUE(safe.showsBytes);
  EXPECT_TRUE(safe.loading);
  EXPECT_EQ(safe.action,
            (SummaryRowAction{SummaryRowAction::Kind::openCleanup, Safety::safe, Page::cleanup}));
  EXPECT_EQ(safe.staggerIndex, 0);

  const SummaryRow& worth = rowOf(rows, SummaryRow::Id::review);
  EXPECT_EQ(worth.title.toStdString(), "Worth a look");
  EXPECT_EQ(worth.caption.toStdString(), "Your call, explained");
  EXPECT_EQ(worth.bytes, 7000);
  EXPECT_EQ(worth.action.kind, SummaryRowAction::Kind::openCleanup);
  EXPECT_EQ(worth.action.filter, Safety::review);
  EXPECT_EQ(worth.staggerIndex, 1);

  const SummaryRow& sessions = rowOf(rows, SummaryRow::Id::sessions);
  EXPECT_EQ(sessions.title.toStdString(), "Review coding sessions");
  EXPECT_EQ(sessions.caption.toStdString(), "quill · 3 to decide · 1 still running");
  EXPECT_EQ(sessions.bytes, 6500);
  EXPECT_EQ(sessions.action.kind, SummaryRowAction::Kind::openSessionReview);
  // The sessions row shares this index with the build row below, and growth follows with 3. The
  // index is therefore not the row's position in the list.
  EXPECT_EQ(sessions.staggerIndex, 2);

  const SummaryRow& build = rowOf(rows, SummaryRow::Id::build);
  EXPECT_EQ(build.title.toStdString(), "Project build output");
  EXPECT_EQ(build.caption.toStdString(), "2 build folders");
  EXPECT_EQ(build.bytes, 10000);
  EXPECT_TRUE(build.showsBytes);
  EXPECT_FALSE(build.loading) << "follows the project scan, not the leftovers scan";
  EXPECT_EQ(build.action.page, Page::projects);
  EXPECT_EQ(build.staggerIndex, 2);

  const SummaryRow& growth = rowOf(rows, SummaryRow::Id::growth);
  EXPECT_EQ(growth.title.toStdString(), "What grew");
  EXPECT_EQ(growth.caption.toStdString(), "Downloads, since 3 hours ago");
  // 9000 now less 1000 before.
  EXPECT_EQ(growth.bytes, 8000) << "the first entry only";
  EXPECT_EQ(growth.prefix.toStdString(), "+");
  EXPECT_TRUE(growth.showsBytes);
  EXPECT_TRUE(growth.loading);
  EXPECT_EQ(growth.action.page, Page::growth);
  EXPECT_EQ(growth.staggerIndex, 3);
  for (const auto& row : rows) EXPECT_FALSE(row.badge);
}

TEST(SummaryRows, EmptyBuildAndGrowthRowsHideTheirFigures) {
  // A cloud folder is the only root and there is no build output, so the build row has to show the
  // access note.
  const std::vector<std::string> roots{kHome + "/Library/CloudStorage/Drive/src"};
  SummaryInputs in;
  in.projectRoots = roots;
  in.home = kHome;
  in.aiBytes = 0;
  // With 0 AI bytes, the single stray is what keeps the AI row in the list for the checks below.
  in.strayCount = 1;
  in.artifactRunning = true;
  const auto rows = summaryRows(in, kSummaryNow);
  const SummaryRow& build = rowOf(rows, SummaryRow::Id::build);
  EXPECT_EQ(build.caption.toStdString(), "Your projects folder can't be read");
  EXPECT_FALSE(build.showsBytes);
  EXPECT_TRUE(build.loading);
  const SummaryRow& growth = rowOf(rows, SummaryRow::Id::growth);
  EXPECT_EQ(growth.caption.toStdString(), "Tracked from your next scan on");
  // A 0 is hidden here, whereas the safe row shows its 0: without entries there is no growth
  // figure to give.
  EXPECT_EQ(growth.bytes, 0);
  EXPECT_FALSE(growth.showsBytes);
  const SummaryRow& ai = rowOf(rows, SummaryRow::Id::ai);
  EXPECT_EQ(ai.title.toStdString(), "AI workspace");
  EXPECT_EQ(ai.caption.toStdString(), ByteFormat::string(0) + " safe · 1 still running");
  EXPECT_EQ(ai.action.page, Page::ai);
}

TEST(FeatureTiles, ThreeTilesInOrder) {
  const auto& tiles = featureTiles();
  // Asserted, so that a shorter list ends the test before the indexing below reads past its end.
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[0].title.toStdString(), "Explains every item");
  EXPECT_EQ(tiles[0].caption.toStdString(), "What it is, why it's safe, what it costs");
  EXPECT_EQ(tiles[0].symbol.toStdString(), "checkmark.shield");
  EXPECT_EQ(tiles[1].title.toStdString(), "Verifies what you got back");
  EXPECT_EQ(tiles[1].caption.toStdString(), "Free space measured before and after");
  EXPECT_EQ(tiles[2].title.toStdString(), "Names what grew");
  EXPECT_EQ(tiles[2].caption.toStdString(), "The exact folder that ate your space");
  EXPECT_EQ(tiles[2].colors[0], Theme::amber());
}

// The argument says whether access is there, so the banner is its opposite.
TEST(AccessBanner, ShownOnlyWithoutAccess) {
  EXPECT_TRUE(showsAccessBanner(false));
  EXPECT_FALSE(showsAccessBanner(true));
}

}  // namespace
}  // namespace quillbay
