/*
 * Checks how the sidebar turns the app model's state into a badge for each section, and how a
 * volume reading becomes the disk meter. Each test fills a fresh AppModel through its setters and
 * asks sidebarBadge for the result, with no view or event loop involved. A running phase takes
 * precedence over figures already in the model, and a figure that amounts to nothing gives the
 * default, empty badge. The meter tests need no model at all: they pass a VolumeStatus straight to
 * diskMeterState.
 */
#include "Quillbay/views/sidebar/sidebar_rules.h"

#include <gtest/gtest.h>

#include <functional>

#include "Quillbay/model/app_model.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

// The finding's size comes from its single item, so bytes is also the total that the tidy badge
// adds up.
Finding sidebarFinding(Safety safety, std::int64_t bytes) {
  Recipe recipe;
  recipe.id = "recipe";
  recipe.safety = safety;
  return Finding(recipe, {FindingItem::make("item", std::nullopt, "item", std::nullopt, bytes)});
}

Artifact sidebarArtifact(std::int64_t bytes) {
  Artifact a;
  a.path = "/home/u/src/app/node_modules";
  a.project = "/home/u/src/app";
  a.bytes = bytes;
  return a;
}

SecurityFinding sidebarSecurity(Risk risk) {
  SecurityFinding f;
  f.id = "startup-item";
  f.risk = risk;
  return f;
}

SidebarBadge badgeOf(const AppModel& model, SidebarSection section) {
  return sidebarBadge(model, section);
}

// A default SidebarBadge means no badge, and comparing whole values also catches leftover text.
TEST(SidebarBadges, NoneRightAfterLaunch) {
  AppModel model;
  for (auto section : SectionInfo::allCases()) {
    EXPECT_EQ(badgeOf(model, section), SidebarBadge{}) << SectionInfo::rawValue(section);
  }
}

// Each phase belongs to one section, though a section can own several: scan, artifact and apps all
// spin tidy. Checking the other rows as well catches a phase wired to two sections.
TEST(SidebarBadges, SpinnerWhileTheSectionsOwnPhasesRun) {
  using Setter = std::function<void(AppModel&, Phase)>;
  struct Case {
    const char* phase;
    Setter set;
    SidebarSection section;
  } cases[] = {
      {"scan", [](AppModel& m, Phase p) { m.scan().setScanPhase(p); }, SidebarSection::tidy},
      {"artifact", [](AppModel& m, Phase p) { m.scan().setArtifactPhase(p); },
       SidebarSection::tidy},
      {"apps", [](AppModel& m, Phase p) { m.apps().setAppsPhase(p); }, SidebarSection::tidy},
      {"deep", [](AppModel& m, Phase p) { m.scan().setDeepPhase(p); }, SidebarSection::space},
      {"dup", [](AppModel& m, Phase p) { m.duplicates().setDupPhase(p); }, SidebarSection::space},
      {"protection", [](AppModel& m, Phase p) { m.protection().setProtectionPhase(p); },
       SidebarSection::protect},
  };
  for (const auto& c : cases) {
    AppModel model;
    // Figures are present; the spinner replaces them while the work runs.
    model.scan().setFindings({sidebarFinding(Safety::safe, 5000)});
    // The figures are the earlier and the later size, so this folder grew by 800 bytes and gives
    // the space row something to show once its spinner stops.
    model.scan().setGrew({{"/home/u/Downloads", 100, 900}});
    model.protection().setSecurity({sidebarSecurity(Risk::high)});
    // No fraction is given, so the spinner must not depend on known progress.
    c.set(model, Phase::running(std::nullopt, "Working"));
    for (auto section : SectionInfo::allCases()) {
      bool spinning = badgeOf(model, section).kind == SidebarBadge::Kind::Spinner;
      EXPECT_EQ(spinning, section == c.section)
          << c.phase << " running, row " << SectionInfo::rawValue(section);
    }
    c.set(model, Phase::done(Date{}));
    EXPECT_NE(badgeOf(model, c.section).kind, SidebarBadge::Kind::Spinner) << c.phase;
    // Ending the phase must bring the figure back. This holds only because findings, growth and a
    // high risk were set above; without them an empty badge would be right.
    EXPECT_NE(badgeOf(model, c.section).kind, SidebarBadge::Kind::NoBadge) << c.phase;
  }
}

// Every phase used in the spinner table runs at once, so home cannot pick up a spinner from any of
// them.
TEST(SidebarBadges, HomeNeverSpins) {
  AppModel model;
  auto running = Phase::running(0.5, "Working");
  model.scan().setScanPhase(running);
  model.scan().setArtifactPhase(running);
  model.scan().setDeepPhase(running);
  model.protection().setProtectionPhase(running);
  model.apps().setAppsPhase(running);
  model.duplicates().setDupPhase(running);
  EXPECT_EQ(badgeOf(model, SidebarSection::home), SidebarBadge{});
}

// Only safe findings count, together with all build output: 1,500,000 + 2,000,000 + 500,000 =
// 4,000,000, with the 99 bytes under review left out. A sum of zero shows no badge, even when
// findings exist.
TEST(SidebarBadges, TidyCountsSafeActionableFindingsAndBuildOutput) {
  struct Case {
    const char* name;
    std::vector<Finding> findings;
    std::vector<Artifact> artifacts;
    std::optional<std::int64_t> shown;  // none: no badge
  } cases[] = {
      {"nothing", {}, {}, std::nullopt},
      {"zero bytes", {sidebarFinding(Safety::safe, 0)}, {sidebarArtifact(0)}, std::nullopt},
      {"one byte", {sidebarFinding(Safety::safe, 1)}, {}, 1},
      {"review findings are not counted", {sidebarFinding(Safety::review, 7000)}, {}, std::nullopt},
      {"findings and build output add up",
       {sidebarFinding(Safety::safe, 1'500'000), sidebarFinding(Safety::review, 99)},
       {sidebarArtifact(2'000'000), sidebarArtifact(500'000)},
       4'000'000},
  };
  for (const auto& c : cases) {
    AppModel model;
    model.scan().setFindings(c.findings);
    model.scan().setArtifacts(c.artifacts);
    auto badge = badgeOf(model, SidebarSection::tidy);
    if (!c.shown) {
      EXPECT_EQ(badge, SidebarBadge{}) << c.name;
      continue;
    }
    EXPECT_EQ(badge.kind, SidebarBadge::Kind::Size) << c.name;
    EXPECT_EQ(badge.text, ByteFormat::string(*c.shown)) << c.name;
    // Guards against both sides of the comparison above being empty, which would pass unnoticed.
    EXPECT_FALSE(badge.text.empty()) << c.name;
  }
}

TEST(SidebarBadges, SpaceShowsTheLeadingFolderSignedGrowth) {
  AppModel model;
  // The first entry leads, not the largest: Downloads grew by 3,000,000 - 1,000,000 = 2,000,000
  // and is shown, although Music grew by 9,000,000.
  model.scan().setGrew(
      {{"/home/u/Downloads", 1'000'000, 3'000'000}, {"/home/u/Music", 0, 9'000'000}});
  auto badge = badgeOf(model, SidebarSection::space);
  EXPECT_EQ(badge.kind, SidebarBadge::Kind::Growth);
  EXPECT_EQ(badge.text, ByteFormat::signedString(2'000'000));
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(badge.text.rfind('+', 0), 0u) << badge.text;

  model.scan().setGrew({{"/home/u/Downloads", 3'000'000, 1'000'000}});
  badge = badgeOf(model, SidebarSection::space);
  EXPECT_EQ(badge.text, ByteFormat::signedString(-2'000'000));
  // A shrinking folder is marked with the Unicode minus sign U+2212, not the ASCII hyphen, so a
  // search for '-' would not find it.
  EXPECT_EQ(badge.text.rfind("\u2212", 0), 0u) << badge.text;
}

// Info, low and trusted findings leave the row empty. In the second list medium and high count and
// low does not, hence "2".
TEST(SidebarBadges, ProtectCountsMediumAndHighRiskFindings) {
  AppModel model;
  model.protection().setSecurity(
      {sidebarSecurity(Risk::info), sidebarSecurity(Risk::low), sidebarSecurity(Risk::trusted)});
  EXPECT_EQ(badgeOf(model, SidebarSection::protect), SidebarBadge{});
  model.protection().setSecurity(
      {sidebarSecurity(Risk::medium), sidebarSecurity(Risk::low), sidebarSecurity(Risk::high)});
  EXPECT_EQ(badgeOf(model, SidebarSection::protect),
            (SidebarBadge{SidebarBadge::Kind::Count, "2"}));
}

// The percentage is rounded for display, while caution compares the unrounded share with 0.9. With
// 901 of 1000 used the text says 90 but the share is 0.901, so caution is set; at exactly 900 it
// is not.
TEST(DiskMeter, UsedShareRoundsButTheColourFollowsTheExactFraction) {
  struct Case {
    std::int64_t total;
    std::int64_t free;
    long long percent;
    bool caution;
  } cases[] = {
      {200, 1, 100, true},     // 199 of 200 used
      {200, 199, 1, false},    // 1 of 200
      {1000, 99, 90, true},    // 901 of 1000: rounds to 90, already above 0.9
      {1000, 100, 90, false},  // exactly 0.9 stays in the accent colour
      {1000, 1500, 0, false},  // free above total: nothing used, never negative
      {0, 4096, 0, false},     // no total
      {1000, 1000, 0, false},  // empty disk
      {1000, 995, 1, false},   // 0.5 % rounds away from zero
      {1000, 0, 100, true},    // full
  };
  for (const auto& c : cases) {
    auto state = diskMeterState(VolumeStatus{c.total, c.free, c.free, {}});
    // Has to stop the test on failure, since the lines below dereference the optional. A total of
    // 0 still yields a state, with nothing used.
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->percent, c.percent) << c.total << " " << c.free;
    EXPECT_EQ(state->caution, c.caution) << c.total << " " << c.free;
    EXPECT_GE(state->fraction, 0.0);
    EXPECT_EQ(state->freeText, ByteFormat::string(c.free));
  }
}


}  // namespace
}  // namespace quillbay
