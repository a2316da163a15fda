/*
 * Checks how the app model remembers and changes the shown page, and how the main window is
 * brought forward, opened or found. Each page set through the navigation state is noted as the
 * last page of its sidebar section, and go() uses that note to choose the page a section name
 * opens. showMainWindow() sets the page if it got one, tries the hook that brings a window
 * forward, and turns to the open action only when the hook returns false. The lookup test creates
 * real QWindow objects, so a QGuiApplication has to exist before it runs.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWindow>

#include "Quillbay/model/app_model.h"
#include "Quillbay/shell/main_window.h"

namespace quillbay {
namespace {

TEST(SectionRule, WritingTheShownPageAgainOnlyRenewsLastPage) {
  AppModel model;
  QSignalSpy section(&model.navigation(), &NavigationState::sectionChanged);
  QSignalSpy lastPage(&model.navigation(), &NavigationState::lastPageChanged);
  // A new model already shows this page, so sectionChanged stays silent while lastPageChanged is
  // still emitted.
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
    model.go(c.section);
    EXPECT_EQ(model.navigation().section(), c.opens) << c.section;
  }
  model.navigation().setSection(Page::growth);
  // Leaving for home first makes the next call a real return to the section. It opens on growth,
  // as the latest visit replaced disk.
  model.go("home");
  model.go("space");
  EXPECT_EQ(model.navigation().section(), Page::growth);
}

TEST(SectionRule, UnknownNamesChangeNothing) {
  AppModel model;
  model.navigation().setSection(Page::apps);
  model.go("guard");
  // Page names match by case: the known one is "overview", so the capital letter makes this
  // unknown.
  model.navigation().setSectionName("Overview");
  EXPECT_EQ(model.navigation().section(), Page::apps);
  EXPECT_EQ(model.navigation().sectionName(), "apps");
}

TEST(ShowMainWindow, BringsAnExistingWindowForwardElseOpensOne) {
  struct Case {
    bool windowExists;
    bool actionSet;
    int opened;
  } cases[] = {{true, true, 0}, {false, true, 1}, {false, false, 0}};
  // The page is set and the hook asked once in each case. With no window and no action set,
  // nothing is opened and the call still returns.
  for (const auto& c : cases) {
    AppModel model;
    int broughtForward = 0, opened = 0;
    model.bringMainWindowForward = [&] {
      ++broughtForward;
      return c.windowExists;
    };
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

TEST(MainWindowLookup, TakesTheFirstNormalWindowNamedMain) {
  QWindow settings;
  // The title has to match whole, so a longer one that starts with the same word is not taken.
  settings.setTitle("Quillbay Settings");
  QWindow pill;
  // The tool flag makes this window a panel, which rules it out although its title is right.
  pill.setFlags(Qt::Tool);
  pill.setTitle("Quillbay");
  EXPECT_EQ(MainWindow::find(), nullptr);

  QWindow byTitle;
  byTitle.setTitle("Quillbay");
  EXPECT_EQ(MainWindow::find(), &byTitle);

  QWindow byName;
  byName.setObjectName("main");
  auto* found = MainWindow::find();
  // Both windows qualify now, and the test does not depend on which of them the window list holds
  // first.
  EXPECT_TRUE(found == &byTitle || found == &byName);
  EXPECT_FALSE(MainWindow::isPanel(byName));
  EXPECT_TRUE(MainWindow::isPanel(pill));
}

}  // namespace
}  // namespace quillbay
