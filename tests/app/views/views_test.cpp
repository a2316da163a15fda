/*
 * Ties the page list to what the interface needs for each page: a pair of tint colours, a sidebar
 * look and a QML file. Walking PageInfo::allCases, or comparing sizes with it, makes a newly added
 * page fail here until its entries exist.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <filesystem>
#include <functional>

#include "Quillbay/model/app_model.h"
#include "Quillbay/theme/palette.h"
#include "Quillbay/views/page_tints.h"
#include "Quillbay/views/view_helper.h"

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
  // Checked before the loop, because a page missing from the table would otherwise go untested
  // without any failure.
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
    // Compared with the page's tint and not with fixed colours, so a section must follow its first
    // page when that page's colours change.
    EXPECT_EQ(sectionTint(c.section), pageTint(c.firstPage));
    EXPECT_EQ(sectionSymbol(c.section), c.symbol);
    EXPECT_EQ(sectionTitle(c.section), c.title);
  }
}

// Raw names are matched by exact case: "growth" finds its page and "Growth" finds none.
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
    // An empty name must stop the test, because joining it to the path gives the qml folder
    // itself, which exists and would pass the check below.
    ASSERT_FALSE(file.empty()) << PageInfo::rawValue(page);
    // Looks in the source tree, so this shows that the file is there, not that it is built into
    // the application's resources.
    EXPECT_TRUE(std::filesystem::exists(source / "Quillbay/qml" / file)) << file;
  }
  EXPECT_EQ(views.pageSource("ai"), "ai/AIWorkspaceView.qml");
  EXPECT_TRUE(views.pageSource("Overview").isEmpty());
}

}  // namespace
}  // namespace quillbay
