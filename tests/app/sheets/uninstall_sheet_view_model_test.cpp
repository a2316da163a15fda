// The uninstall sheet's view model over a started model with faked leftovers and uninstaller:
// every leftover starts ticked and the total follows unticks, a clean move closes the
// sheet, a move with failures keeps it open with one reason (the application's own first),
// and an earlier opening's answers never reach a later one.
#include "Quillbay/views/sheets/uninstall_sheet_view_model.h"

#include <QSignalSpy>
#include <atomic>

#include "Quillbay/views/apps/apps_view_model.h"
#include "tests/app/support/model_fixture.h"
#include "tests/support/flatpak_fixtures.h"

namespace quillbay::testing {
namespace {

class UninstallSheetViewModelTest : public ModelFixture {
 protected:
  void SetUp() override {
    start();
    app.url = home.home() / "Applications/Figma.app";
    app.name = "Figma";
    app.bundleID = "com.figma.Desktop";
    app.version = "124.1";
    app.bytes = 400'000'000;
    for (auto [name, bytes] : {std::pair{"Caches", 30'000'000}, std::pair{"Logs", 5'000'000}}) {
      FindingItem item;
      item.url = home.home() / "Library" / name / "com.figma.Desktop";
      item.id = *item.url;
      item.label = std::string(name) + " \u203a com.figma.Desktop";
      item.bytes = bytes;
      found.push_back(item);
    }
    auto& work = services;  // the application calls go to the scripted services
    work.leftoverSearch = [this](const InstalledApp&) { return found; };
    work.isRunning = [this](const InstalledApp&) { return running.load(); };
    work.quitter = [](const InstalledApp&) {};
    work.uninstaller = [this](const InstalledApp&, const std::vector<FindingItem>& picked) {
      handed = picked.size();
      return failures;
    };
    services.installed.set({{app}});
    model->appsWork().scanApps();
    EXPECT_TRUE(waitFor([&] { return !model->apps().apps().empty(); }));
    model->apps().setChosen(app);
    sheet = std::make_unique<UninstallSheetViewModel>(*model);
  }
  void open() {
    sheet->start();
    ASSERT_TRUE(waitFor([&] { return !sheet->loading(); }));
  }
  void move() {
    sheet->moveToTrash();
    EXPECT_TRUE(sheet->working());
    EXPECT_EQ(sheet->buttonTitle(), "Moving to Trash\u2026");
    EXPECT_FALSE(sheet->buttonEnabled());
    Async::pool().waitForDone();
    QCoreApplication::processEvents();
    scheduler.advance(AppsWork::kQuitPause);
    ASSERT_TRUE(waitFor([&] { return !sheet->working(); }));
  }

  InstalledApp app;
  std::vector<FindingItem> found;
  std::map<std::string, std::string> failures;
  std::atomic<std::size_t> handed = 0;
  std::atomic<bool> running = true;
  std::unique_ptr<UninstallSheetViewModel> sheet;
};

TEST_F(UninstallSheetViewModelTest, TotalFollowsUnticks) {
  EXPECT_EQ(sheet->face(), UninstallSheetViewModel::Face::Loading);
  open();
  EXPECT_EQ(sheet->face(), UninstallSheetViewModel::Face::List);
  EXPECT_EQ(sheet->title(), "Uninstall Figma");
  ASSERT_TRUE(waitFor([&] { return !sheet->runningWarning().isEmpty(); }));
  EXPECT_EQ(sheet->runningWarning(), "Figma is open \u2014 it will be asked to quit first.");
  EXPECT_EQ(sheet->totalBytes(), 435'000'000);
  sheet->toggle(0);
  EXPECT_EQ(sheet->totalBytes(), 405'000'000);
  EXPECT_FALSE(sheet->rows()[0].picked);
  sheet->toggle(1);
  EXPECT_EQ(sheet->totalBytes(), 400'000'000);
  sheet->toggle(0);
  EXPECT_EQ(sheet->totalBytes(), 430'000'000);
}

TEST_F(UninstallSheetViewModelTest, EverythingMovedClosesTheSheet) {
  open();
  sheet->toggle(1);
  QSignalSpy closed(sheet.get(), &UninstallSheetViewModel::finished);
  move();
  EXPECT_EQ(handed.load(), 1u);
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(sheet->failureLine(), "");
}

TEST_F(UninstallSheetViewModelTest, FailuresKeepTheSheetOpenWithOneReason) {
  struct Case {
    const char* behaviour;
    std::map<std::string, std::string> failures;
    QString shown;
  };
  const std::string appPath = app.url.string();
  const std::string caches = found[0].id, logs = found[1].id;
  const Case cases[] = {
      {"the application's own reason wins",
       {{caches, "In use"}, {appPath, "Refused: protected"}},
       "Refused: protected"},
      {"else the smallest path's", {{logs, "Logs busy"}, {caches, "Caches busy"}}, "Caches busy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    open();
    failures = c.failures;
    QSignalSpy closed(sheet.get(), &UninstallSheetViewModel::finished);
    move();
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(sheet->failureLine(), c.shown);
    EXPECT_TRUE(sheet->buttonEnabled());
    EXPECT_EQ(sheet->buttonTitle(), "Move to Trash");
    scheduler.advance(10);
  }
}

// The warning follows the application while the sheet is shown: each change of the sheet
// asks again, so an application quit meanwhile loses its warning, and one started gains it.
TEST_F(UninstallSheetViewModelTest, RunningWarningIsAskedAgainWhileTheSheetIsShown) {
  open();
  ASSERT_TRUE(waitFor([&] { return !sheet->runningWarning().isEmpty(); }));
  running = false;
  sheet->toggle(0);
  EXPECT_TRUE(waitFor([&] { return sheet->runningWarning().isEmpty(); }));
  running = true;
  sheet->toggle(0);
  EXPECT_TRUE(waitFor([&] { return !sheet->runningWarning().isEmpty(); }));
}

// A Flatpak application is uninstalled by flatpak and cannot be put back: the button and a
// line say so. A bundle keeps "Move to Trash" and no such line.
TEST_F(UninstallSheetViewModelTest, AFlatpakApplicationSaysFlatpakRemovesIt) {
  open();
  EXPECT_EQ(sheet->buttonTitle(), "Move to Trash");
  EXPECT_EQ(sheet->removalLine(), "");
  AppsViewModel bundles(*model);
  EXPECT_EQ(bundles.subtitle(),
            "Uninstall an app together with what it left in your home folder. Everything goes to "
            "the Trash.");

  InstalledApp flatpak = app;
  flatpak.url = test::installFlatpak(home.home() / ".local/share/flatpak",
                                     {.id = "org.example.Notes", .name = "Notes"});
  flatpak.name = "Notes";
  flatpak.bundleID = "org.example.Notes";
  services.installed.set({{flatpak}});
  model->appsWork().scanApps();
  ASSERT_TRUE(waitFor([&] { return model->apps().apps() == std::vector<InstalledApp>{flatpak}; }));
  model->apps().setChosen(flatpak);
  open();
  EXPECT_EQ(sheet->buttonTitle(), "Uninstall with Flatpak");
  // The page above the sheet says the same once a Flatpak application is listed.
  AppsViewModel page(*model);
  EXPECT_EQ(page.subtitle(),
            "Uninstall an app together with what it left in your home folder. Flatpak apps are "
            "removed with flatpak uninstall; what they left goes to the Trash.");
  EXPECT_EQ(sheet->removalLine(),
            "Notes is removed with flatpak uninstall and can't be put back. Only its data goes "
            "to the Trash.");
  sheet->moveToTrash();
  EXPECT_EQ(sheet->buttonTitle(), "Uninstalling…");
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  scheduler.advance(AppsWork::kQuitPause);
  EXPECT_TRUE(waitFor([&] { return !sheet->working(); }));
}

TEST_F(UninstallSheetViewModelTest, NoLeftoversShowsTheApplicationAlone) {
  found.clear();
  open();
  EXPECT_EQ(sheet->face(), UninstallSheetViewModel::Face::NoLeftovers);
  EXPECT_EQ(sheet->totalBytes(), 400'000'000);
}

}  // namespace
}  // namespace quillbay::testing
