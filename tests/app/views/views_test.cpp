#include <gtest/gtest.h>

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <filesystem>
#include <functional>

#include "Quillbay/model/app_model.h"
#include "Quillbay/shell/quillbay_app.h"
#include "Quillbay/theme/palette.h"
#include "Quillbay/views/page_tints.h"
#include "Quillbay/views/sidebar/sidebar_model.h"
#include "Quillbay/views/sidebar/sidebar_state.h"
#include "Quillbay/views/view_helper.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

QColor rgb(float red, float green, float blue) {
  return QColor::fromRgbF(red, green, blue);
}

TEST(PageTints, EveryPageHasItsPair) {
  struct Case {
    Page page;
    QColor first;
    QColor second;
  } cases[] = {
      {Page::overview, Theme::mint(), rgb(0.27f, 0.55f, 0.47f)},
      {Page::cleanup, Theme::sky(), rgb(0.31f, 0.52f, 0.62f)},
      {Page::ai, Theme::lavender(), rgb(0.86f, 0.55f, 0.70f)},
      {Page::projects, Theme::lavender(), rgb(0.50f, 0.40f, 0.72f)},
      {Page::protection, rgb(0.55f, 0.80f, 0.62f), rgb(0.22f, 0.50f, 0.42f)},
      {Page::space, rgb(0.62f, 0.72f, 0.91f), rgb(0.36f, 0.46f, 0.73f)},
      {Page::growth, Theme::amber(), rgb(0.85f, 0.54f, 0.33f)},
      {Page::apps, Theme::rose(), rgb(0.79f, 0.47f, 0.56f)},
      {Page::history, rgb(0.72f, 0.71f, 0.67f), rgb(0.45f, 0.44f, 0.41f)},
      {Page::disk, rgb(0.62f, 0.72f, 0.91f), rgb(0.36f, 0.46f, 0.73f)},
  };
  ASSERT_EQ(std::size(cases), PageInfo::allCases().size());
  for (const auto& c : cases) {
    auto pair = pageTint(c.page);
    EXPECT_EQ(pair[0], c.first) << PageInfo::rawValue(c.page);
    EXPECT_EQ(pair[1], c.second) << PageInfo::rawValue(c.page);
    EXPECT_EQ(pair[0].alphaF(), 1.0f);
    EXPECT_EQ(pair[1].alphaF(), 1.0f);
  }
}

TEST(PageTints, SidebarRowsTakeTheirFirstPagesLook) {
  struct Case {
    SidebarSection section;
    Page firstPage;
    std::string_view symbol;
    std::string_view title;
  } cases[] = {
      {SidebarSection::home, Page::overview, "house", "Home"},
      {SidebarSection::tidy, Page::cleanup, "sparkles", "Tidy"},
      {SidebarSection::space, Page::space, "chart.pie", "Space"},
      {SidebarSection::protect, Page::protection, "checkmark.shield", "Guard"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sectionTint(c.section), pageTint(c.firstPage));
    EXPECT_EQ(sectionSymbol(c.section), c.symbol);
    EXPECT_EQ(sectionTitle(c.section), c.title);
  }
}

TEST(PageTints, RawNamesReachTheirTintAndUnknownOnesNone) {
  auto page = PageInfo::fromRawValue("growth");
  ASSERT_TRUE(page);
  EXPECT_EQ(pageTint(*page)[0], Theme::amber());
  EXPECT_FALSE(PageInfo::fromRawValue("Growth"));
}

TEST(PageViews, EveryPageHasItsViewFile) {
  ViewHelper views;
  std::filesystem::path source = QUILLBAY_SOURCE_DIR;
  for (auto page : PageInfo::allCases()) {
    auto file = views.pageSource(QString::fromUtf8(PageInfo::rawValue(page))).toStdString();
    ASSERT_FALSE(file.empty()) << PageInfo::rawValue(page);
    EXPECT_TRUE(std::filesystem::exists(source / "Quillbay/qml" / file)) << file;
  }
  EXPECT_EQ(views.pageSource("ai"), "ai/AIWorkspaceView.qml");
  EXPECT_TRUE(views.pageSource("Overview").isEmpty());
}

Finding finding(Safety safety, std::int64_t bytes) {
  Recipe recipe;
  recipe.id = "recipe";
  recipe.safety = safety;
  return Finding(recipe, {FindingItem::make("item", std::nullopt, "item", std::nullopt, bytes)});
}

Artifact artifact(std::int64_t bytes) {
  Artifact a;
  a.path = "/home/u/src/app/node_modules";
  a.project = "/home/u/src/app";
  a.bytes = bytes;
  return a;
}

SecurityFinding security(Risk risk) {
  SecurityFinding f;
  f.id = "startup-item";
  f.risk = risk;
  return f;
}

SidebarBadge badgeOf(const AppModel& model, SidebarSection section) {
  return sidebarBadge(model, section);
}

TEST(SidebarBadges, NoneRightAfterLaunch) {
  AppModel model;
  for (auto section : SectionInfo::allCases()) {
    EXPECT_EQ(badgeOf(model, section), SidebarBadge{}) << SectionInfo::rawValue(section);
  }
}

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
    model.scan().setFindings({finding(Safety::safe, 5000)});
    model.scan().setGrew({{"/home/u/Downloads", 100, 900}});
    model.protection().setSecurity({security(Risk::high)});
    c.set(model, Phase::running(std::nullopt, "Working"));
    for (auto section : SectionInfo::allCases()) {
      bool spinning = badgeOf(model, section).kind == SidebarBadge::Kind::spinner;
      EXPECT_EQ(spinning, section == c.section)
          << c.phase << " running, row " << SectionInfo::rawValue(section);
    }
    c.set(model, Phase::done(Date{}));
    EXPECT_NE(badgeOf(model, c.section).kind, SidebarBadge::Kind::spinner) << c.phase;
    EXPECT_NE(badgeOf(model, c.section).kind, SidebarBadge::Kind::none) << c.phase;
  }
}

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

TEST(SidebarBadges, TidyCountsSafeActionableFindingsAndBuildOutput) {
  struct Case {
    const char* name;
    std::vector<Finding> findings;
    std::vector<Artifact> artifacts;
    std::optional<std::int64_t> shown;  // none: no badge
  } cases[] = {
      {"nothing", {}, {}, std::nullopt},
      {"zero bytes", {finding(Safety::safe, 0)}, {artifact(0)}, std::nullopt},
      {"one byte", {finding(Safety::safe, 1)}, {}, 1},
      {"review findings are not counted", {finding(Safety::review, 7000)}, {}, std::nullopt},
      {"findings and build output add up",
       {finding(Safety::safe, 1'500'000), finding(Safety::review, 99)},
       {artifact(2'000'000), artifact(500'000)},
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
    EXPECT_EQ(badge.kind, SidebarBadge::Kind::size) << c.name;
    EXPECT_EQ(badge.text, ByteFormat::string(*c.shown)) << c.name;
    EXPECT_FALSE(badge.text.empty()) << c.name;
  }
}

TEST(SidebarBadges, SpaceShowsTheLeadingFolderSignedGrowth) {
  AppModel model;
  model.scan().setGrew(
      {{"/home/u/Downloads", 1'000'000, 3'000'000}, {"/home/u/Music", 0, 9'000'000}});
  auto badge = badgeOf(model, SidebarSection::space);
  EXPECT_EQ(badge.kind, SidebarBadge::Kind::growth);
  EXPECT_EQ(badge.text, ByteFormat::signedString(2'000'000));
  EXPECT_EQ(badge.text.rfind('+', 0), 0u) << badge.text;

  model.scan().setGrew({{"/home/u/Downloads", 3'000'000, 1'000'000}});
  badge = badgeOf(model, SidebarSection::space);
  EXPECT_EQ(badge.text, ByteFormat::signedString(-2'000'000));
  EXPECT_EQ(badge.text.rfind("\u2212", 0), 0u) << badge.text;
}

TEST(SidebarBadges, ProtectCountsMediumAndHighRiskFindings) {
  AppModel model;
  model.protection().setSecurity(
      {security(Risk::info), security(Risk::low), security(Risk::trusted)});
  EXPECT_EQ(badgeOf(model, SidebarSection::protect), SidebarBadge{});
  model.protection().setSecurity(
      {security(Risk::medium), security(Risk::low), security(Risk::high)});
  EXPECT_EQ(badgeOf(model, SidebarSection::protect),
            (SidebarBadge{SidebarBadge::Kind::count, "2"}));
}

TEST(SidebarModel, OneRowPerSectionInOrderWithItsLook) {
  AppModel model;
  auto& rows = *model.property("sidebar").value<SidebarModel*>();
  ASSERT_EQ(rows.rowCount(), 4);
  auto at = [&](int row, SidebarModel::Role role) { return rows.data(rows.index(row), role); };
  EXPECT_EQ(at(0, SidebarModel::SectionRole), "home");
  EXPECT_EQ(at(3, SidebarModel::SectionRole), "protect");
  EXPECT_EQ(at(3, SidebarModel::TitleRole), "Guard");
  EXPECT_EQ(at(3, SidebarModel::SymbolRole),
            QString::fromUtf8(sectionSymbol(SidebarSection::protect)));
  EXPECT_EQ(at(3, SidebarModel::TintTopRole).value<QColor>(), pageTint(Page::protection)[0]);
  EXPECT_EQ(at(3, SidebarModel::TintBottomRole).value<QColor>(), pageTint(Page::protection)[1]);
  EXPECT_EQ(at(2, SidebarModel::PagesRole).toStringList(),
            (QStringList{"space", "disk", "growth"}));
  EXPECT_EQ(rows.rowOf("protect"), 3);
  EXPECT_EQ(rows.rowOf("guard"), -1);
  auto names = rows.roleNames();
  for (const char* role :
       {"section", "title", "symbol", "tintTop", "tintBottom", "badgeKind", "badgeText", "pages"}) {
    EXPECT_TRUE(names.values().contains(role)) << role;
  }
}

TEST(SidebarModel, BadgeRowsChangeOnlyWhenTheirBadgeDoes) {
  AppModel model;
  auto& rows = *model.property("sidebar").value<SidebarModel*>();
  QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
  model.protection().setSecurity({security(Risk::high)});
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 3);
  EXPECT_EQ(rows.data(rows.index(3), SidebarModel::BadgeKindRole), SidebarModel::Count);
  EXPECT_EQ(rows.data(rows.index(3), SidebarModel::BadgeTextRole), "1");
  EXPECT_EQ(rows.data(rows.index(0), SidebarModel::BadgeKindRole), SidebarModel::NoBadge);

  model.protection().setSecurity({security(Risk::high), security(Risk::low)});  // still "1"
  EXPECT_EQ(changed.count(), 1);
  model.scan().setDeepPhase(Phase::running(std::nullopt, "Library"));
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed[1][0].value<QModelIndex>().row(), 2);
  EXPECT_EQ(rows.data(rows.index(2), SidebarModel::BadgeKindRole), SidebarModel::Spinner);
}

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
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->percent, c.percent) << c.total << " " << c.free;
    EXPECT_EQ(state->caution, c.caution) << c.total << " " << c.free;
    EXPECT_GE(state->fraction, 0.0);
    EXPECT_EQ(state->freeText, ByteFormat::string(c.free));
  }
}

TEST(DiskMeter, InvisibleWithoutAReading) {
  EXPECT_EQ(diskMeterState(std::nullopt), std::nullopt);
  AppModel model;
  EXPECT_FALSE(model.disk().meter().visible);
  model.disk().setVolume(VolumeStatus{200, 1, 1, {}});
  auto meter = model.disk().property("meter").value<DiskMeterState>();
  EXPECT_TRUE(meter.visible);
  EXPECT_EQ(meter.percentText(), "100%");
  EXPECT_TRUE(meter.caution);
}

TEST(DiskMeter, ReachesQmlAsAValue) {
  AppModel model;
  model.disk().setVolume(VolumeStatus{200, 1, 1, {}});
  AppModel::useInQml(&model);
  QQmlEngine engine;
  addQmlModulePath(engine);
  QQmlComponent component(&engine);
  component.setData(
      "import QtQml\nimport Quillbay\nQtObject {\n"
      "  property bool shown: App.disk.meter.visible\n"
      "  property string percent: App.disk.meter.percentText\n"
      "  property string free: App.disk.meter.freeText\n}\n",
      QUrl());
  std::unique_ptr<QObject> object(component.create());
  AppModel::useInQml(nullptr);
  ASSERT_TRUE(object) << component.errorString().toStdString();
  EXPECT_TRUE(object->property("shown").toBool());
  EXPECT_EQ(object->property("percent").toString(), "100%");
  EXPECT_EQ(object->property("free").toString(), QString::fromStdString(ByteFormat::string(1)));
}

}  // namespace
}  // namespace quillbay
