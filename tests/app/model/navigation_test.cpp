/*
 * Checks on a bare AppModel how requests turn into the page, the sheet and the window that are
 * shown. A page write also records that page as the last one of its sidebar section, and go()
 * reads the record to reopen a section. Sheet requests stay in the groups that own them, and
 * navigation derives one visible sheet from them by a fixed precedence, so withdrawing a request
 * uncovers the next. Showing the main window sets the page first-hand and falls back to opening a
 * window when none can be brought forward.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Quillbay/model/app_model.h"

namespace quillbay {
namespace {

TEST(SectionRule, WritingTheShownPageAgainOnlyRenewsLastPage) {
  AppModel model;
  QSignalSpy section(&model.navigation(), &NavigationState::sectionChanged);
  QSignalSpy lastPage(&model.navigation(), &NavigationState::lastPageChanged);
  // A new model already shows the overview, so the section stays silent while lastPage, which
  // notifies on every write, counts 1.
  model.navigation().setSection(Page::overview);
  EXPECT_EQ(section.count(), 0);
  EXPECT_EQ(lastPage.count(), 1);
  EXPECT_EQ(model.navigation().lastPage().at(SidebarSection::home), Page::overview);
  model.navigation().setSection(Page::disk);
  EXPECT_EQ(section.count(), 1);
  EXPECT_EQ(lastPage.count(), 2);
}

TEST(SectionRule, SectionsReopenOnTheirLastPage) {
  AppModel model;
  model.navigation().setSection(Page::disk);
  model.navigation().setSection(Page::overview);
  EXPECT_EQ(model.navigation().lastPage().at(SidebarSection::space), Page::disk);
  EXPECT_EQ(model.navigation().lastPage().at(SidebarSection::home), Page::overview);

  struct Case {
    const char* section;
    Page opens;
  } cases[] = {
      {"space", Page::disk},          // visited: its last page
      {"tidy", Page::cleanup},        // never visited: its first page
      {"protect", Page::protection},  // its only page
      {"home", Page::overview},
  };
  for (const auto& c : cases) {
    // The rows run on one model. "space" opens the disk page because of the write above, while
    // "tidy" has no record yet and falls back to its first page.
    model.go(c.section);
    EXPECT_EQ(model.navigation().section(), c.opens) << c.section;
  }
  // Replaces disk as the last page of the space section. The detour through "home" makes
  // go("space") fetch the page from the record instead of finding it already shown.
  model.navigation().setSection(Page::growth);
  model.go("home");
  model.go("space");
  EXPECT_EQ(model.navigation().section(), Page::growth);
}

TEST(SectionRule, UnknownNamesChangeNothing) {
  AppModel model;
  model.navigation().setSection(Page::apps);
  model.go("guard");
  // Page names are case-sensitive: "overview" would switch the page, "Overview" is ignored. The
  // "guard" above is likewise no section name.
  model.navigation().setSectionName("Overview");
  EXPECT_EQ(model.navigation().section(), Page::apps);
  EXPECT_EQ(model.navigation().sectionName(), "apps");
}

TEST(SheetRule, OneSheetShowsWhenSeveralAreAskedFor) {
  using Sheet = NavigationState::Sheet;
  struct Case {
    NavigationState::SheetRequests asked;
    Sheet shows;
  } cases[] = {
      {{}, Sheet::None},
      {{.clean = true}, Sheet::Clean},
      {{.planReview = true}, Sheet::PlanReview},
      {{.sessionReview = true}, Sheet::SessionReview},
      {{.uninstall = true}, Sheet::Uninstall},
      // A plan link arriving while the clean sheet is open.
      {{.clean = true, .planReview = true}, Sheet::PlanReview},
      {{.clean = true, .sessionReview = true}, Sheet::SessionReview},
      {{.planReview = true, .sessionReview = true}, Sheet::SessionReview},
      {{.clean = true, .uninstall = true}, Sheet::Clean},
      {{true, true, true, true}, Sheet::SessionReview},
  };
  for (const auto& c : cases) {
    // The precedence is session review, plan review, clean, uninstall. Clean with plan review
    // gives PlanReview, clean with uninstall gives Clean, and all four at once give SessionReview.
    EXPECT_EQ(NavigationState::pickSheet(c.asked), c.shows);
  }
}

TEST(SheetRule, FollowsWhatTheGroupsAskFor) {
  using Sheet = NavigationState::Sheet;
  AppModel model;
  QSignalSpy changed(&model.navigation(), &NavigationState::sheetChanged);
  EXPECT_EQ(model.navigation().sheet(), Sheet::None);
  model.clean().setShowCleanSheet(true);
  EXPECT_EQ(model.navigation().sheet(), Sheet::Clean);
  model.plans().setShowPlanReview(true);
  EXPECT_EQ(model.navigation().sheet(), Sheet::PlanReview);
  // The clean request was never withdrawn, only covered, so its sheet returns without being asked
  // for again.
  model.plans().setShowPlanReview(false);
  EXPECT_EQ(model.navigation().sheet(), Sheet::Clean);
  model.clean().setShowCleanSheet(false);
  model.sessions().setShowSessionReview(true);
  EXPECT_EQ(model.navigation().sheet(), Sheet::SessionReview);
  model.sessions().setShowSessionReview(false);
  InstalledApp app;
  app.name = "Notes";
  // The uninstall sheet has no flag of its own: a chosen app is the request, and clearing the
  // choice withdraws it.
  model.apps().setChosen(app);
  EXPECT_EQ(model.navigation().sheet(), Sheet::Uninstall);
  model.apps().setChosen(std::nullopt);
  EXPECT_EQ(model.navigation().sheet(), Sheet::None);
  // Clean, PlanReview, Clean, None, SessionReview, None, Uninstall, None: one signal for each
  // change of the visible sheet.
  EXPECT_EQ(changed.count(), 8);
}

// Closing a sheet takes back its own request only: the sheet it covered shows again.
TEST(SheetRule, DismissingASheetTakesBackItsRequest) {
  using Sheet = NavigationState::Sheet;
  AppModel model;
  model.clean().setShowCleanSheet(true);
  model.plans().setShowPlanReview(true);
  model.sessions().setShowSessionReview(true);
  InstalledApp app;
  app.name = "Notes";
  model.apps().setChosen(app);
  // The order of precedence, since each dismissal uncovers the next lower request. The requests
  // were made in a different order, which plays no part.
  const Sheet order[] = {Sheet::SessionReview, Sheet::PlanReview, Sheet::Clean, Sheet::Uninstall};
  for (std::size_t i = 0; i < std::size(order); ++i) {
    ASSERT_EQ(model.navigation().sheet(), order[i]);
    model.dismissSheet(Sheet::None);
    EXPECT_EQ(model.navigation().sheet(), order[i]) << "dismissing none changes nothing";
    model.dismissSheet(order[i]);
  }
  EXPECT_EQ(model.navigation().sheet(), Sheet::None);
  EXPECT_FALSE(model.apps().chosen());
}

TEST(ShowMainWindow, BringsAnExistingWindowForwardElseOpensOne) {
  struct Case {
    bool windowExists;
    bool actionSet;
    int opened;
  } cases[] = {{true, true, 0}, {false, true, 1}, {false, false, 0}};
  for (const auto& c : cases) {
    AppModel model;
    int broughtForward = 0, opened = 0;
    // The returned bool tells showMainWindow() whether a window was there. Only on false does it
    // go on to openWindowAction.
    model.bringMainWindowForward = [&] {
      ++broughtForward;
      return c.windowExists;
    };
    // In the last row the action stays unset. The page must still change and nothing is opened, so
    // an empty action is tolerated.
    if (c.actionSet) model.openWindowAction = [&] { ++opened; };
    model.showMainWindow(Page::ai);
    EXPECT_EQ(model.navigation().section(), Page::ai);
    EXPECT_EQ(broughtForward, 1);
    EXPECT_EQ(opened, c.opened);
  }
}

TEST(ShowMainWindow, WithoutAPageKeepsTheSection) {
  AppModel model;
  model.navigation().setSection(Page::history);
  model.bringMainWindowForward = [] { return true; };
  model.showMainWindow();
  EXPECT_EQ(model.navigation().section(), Page::history);
}

}  // namespace
}  // namespace quillbay
