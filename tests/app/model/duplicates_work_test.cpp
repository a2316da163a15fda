// The duplicate search and the single removals on a temporary home: copies found, ticked
// and moved through the real trash log into the freedesktop Trash, a copy the guard
// refuses left out without a word, a move the Trash refuses named in the alert and in
// History, a large file moved with its line, and a protection item's user service stopped
// first while an autostart entry is only moved.
#include <gtest/gtest.h>

#include <filesystem>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/demo/demo_core_services.h"
#include "core/clean/trash_log.h"
#include "core/protection/demo_data.h"
#include "core/platform/paths.h"
#include "core/platform/seam.h"
#include "core/platform/shell.h"
#include "core/vocabulary/byte_format.h"
#include "tests/app/support/model_fixture.h"
#include "tests/support/duplicate_files.h"
#include "tests/support/fake_runner.h"
#include "tests/support/file_dates.h"

namespace quillbay::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopySize = 1'600'000;

class DuplicatesWorkTest : public ModelFixture {
 protected:
  AppModel& startWithTrash() {
    TrashLog::setShared(std::make_shared<TrashLog>(dataFolder()));
    return start();
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> texts;
    for (const auto& entry : model->log()->entries()) texts.push_back(entry.text);
    return texts;
  }
  bool logged(const std::string& text) const {
    const auto all = lines();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  std::string trashList() const {
    auto listed = Shell::run("trash-list", {}, 60);
    EXPECT_EQ(listed.status, 0) << listed.err;
    return listed.out;
  }
  bool inTrashLog(const fs::path& original) const {
    for (const auto& record : TrashLog::shared()->records()) {
      if (record.original == original.string()) return true;
    }
    return false;
  }
};

// A removable startup item "Sync agent" at `file`.
SecurityFinding syncAgent(std::string id, const fs::path& file) {
  SecurityFinding finding;
  finding.id = std::move(id);
  finding.kind = SecurityFinding::Kind::startup;
  finding.title = "Sync agent";
  finding.path = file.string();
  finding.removable = true;
  return finding;
}

TEST_F(DuplicatesWorkTest, CopiesGoToTheTrashAndARefusedCopyIsLeftOutQuietly) {
  const std::string content = test::patterned(kCopySize, 7);
  auto oldest = home.file("~/Documents/report.bin", content);
  auto newer = home.file("~/Downloads/report.bin", content);
  auto swapped = home.file("~/Pictures/report.bin", content);
  test::setModificationDate(oldest, test::daysAgo(30));
  test::setModificationDate(newer, test::daysAgo(20));
  test::setModificationDate(swapped, test::daysAgo(10));
  auto& app = startWithTrash();

  app.duplicatesWork().scanDuplicates();
  EXPECT_EQ(app.duplicates().dupPhase().label, "Comparing files byte by byte");
  ASSERT_TRUE(waitFor([&] { return app.duplicates().dupPhase().kind == Phase::Kind::done; }));
  ASSERT_EQ(app.duplicates().duplicates().size(), 1u);
  const auto group = app.duplicates().duplicates().front();
  ASSERT_EQ(group.files.size(), 3u);
  EXPECT_EQ(group.files.front().path, oldest.string());
  EXPECT_TRUE(logged("Duplicates: 1 group, " + ByteFormat::string(group.reclaimable()) +
                     " in extra copies"));

  app.duplicatesWork().selectAllButFirst(group.files);
  EXPECT_EQ(app.duplicates().dupSelection(),
            (std::set<std::string>{newer.string(), swapped.string()}));
  EXPECT_EQ(app.duplicatesWork().selectedDuplicateBytes(), 2 * group.size);

  // Between the search and the removal the Pictures folder becomes a link elsewhere: the
  // copy there still reads the same, but the guard refuses what a link leads to.
  const auto elsewhere = home.path("~/Elsewhere");
  fs::rename(home.path("~/Pictures"), elsewhere);
  fs::create_directory_symlink(elsewhere, home.path("~/Pictures"));

  // The guard's refusal is no failed move: nothing claims the system refused it, and no
  // alert points to a History line that does not exist.
  app.duplicatesWork().trashDuplicates();
  ASSERT_TRUE(waitFor([&] { return app.pill().activity().kind == PillActivity::Kind::finished; }));
  EXPECT_EQ(app.pill().activity().title, "In the Trash");
  EXPECT_EQ(app.pill().activity().bytes, group.size);
  EXPECT_FALSE(fs::exists(newer));
  EXPECT_TRUE(fs::exists(oldest));
  EXPECT_TRUE(fs::exists(elsewhere / "report.bin"));
  EXPECT_TRUE(inTrashLog(newer));
  EXPECT_EQ(services.duplicateRemovals, 1);  // through the core services
  EXPECT_FALSE(inTrashLog(swapped));
  EXPECT_NE(trashList().find(" " + newer.string() + "\n"), std::string::npos);
  EXPECT_TRUE(
      logged("Moved 1 duplicate copy (" + ByteFormat::string(group.size) + ") to the Trash"));
  // Two copies are left, so the group stays, without the moved one; its tick is gone.
  ASSERT_EQ(app.duplicates().duplicates().size(), 1u);
  EXPECT_EQ(app.duplicates().duplicates().front().files.size(), 2u);
  EXPECT_EQ(app.duplicates().dupSelection(), (std::set<std::string>{swapped.string()}));
}

// A Trash that cannot take the copy: the alert says why and points to History, which holds
// the line; the copy stays where it was, ticked, and nothing is recorded as moved.
TEST_F(DuplicatesWorkTest, AMoveTheTrashRefusesIsNamedInTheAlertAndInHistory) {
  const std::string content = test::patterned(kCopySize, 11);
  auto first = home.file("~/Documents/photo.raw", content);
  auto second = home.file("~/Downloads/photo.raw", content);
  test::setModificationDate(first, test::daysAgo(30));
  home.file("~/.local/share/Trash/info", "not a folder");
  auto& app = startWithTrash();
  app.duplicatesWork().scanDuplicates();
  ASSERT_TRUE(waitFor([&] { return app.duplicates().dupPhase().kind == Phase::Kind::done; }));
  ASSERT_EQ(app.duplicates().duplicates().size(), 1u);
  app.duplicatesWork().selectAllButFirst(app.duplicates().duplicates().front().files);

  app.duplicatesWork().trashDuplicates();
  ASSERT_TRUE(waitFor([&] { return app.pill().activity().kind == PillActivity::Kind::alert; }));
  const std::string reason = "The Trash can't be written: Not a directory";
  EXPECT_EQ(app.pill().activity().title, "1 item left alone");
  EXPECT_EQ(app.pill().activity().detail, reason + " \u2014 see History");
  EXPECT_TRUE(logged("Couldn't move photo.raw to the Trash: " + reason));
  EXPECT_EQ(fs::file_size(second), kCopySize);
  EXPECT_FALSE(inTrashLog(second));
  EXPECT_EQ(app.duplicates().dupSelection(), (std::set<std::string>{second.string()}));
}

TEST_F(DuplicatesWorkTest, EveryCopyTickedMovesNoneAndClearsTheTicks) {
  const std::string content = test::patterned(kCopySize, 9);
  auto first = home.file("~/Documents/clip.mov", content);
  auto second = home.file("~/Downloads/clip.mov", content);
  auto& app = startWithTrash();
  app.duplicatesWork().scanDuplicates();
  ASSERT_TRUE(waitFor([&] { return app.duplicates().dupPhase().kind == Phase::Kind::done; }));
  ASSERT_EQ(app.duplicates().duplicates().size(), 1u);
  app.duplicatesWork().toggleCopy(first.string());
  app.duplicatesWork().toggleCopy(second.string());

  app.duplicatesWork().trashDuplicates();
  ASSERT_TRUE(waitFor([&] { return app.pill().activity().kind == PillActivity::Kind::alert; }));
  EXPECT_EQ(app.pill().activity().title, "1 item left alone");
  EXPECT_EQ(
      app.pill().activity().detail,
      "No unchanged copy of \u201cclip.mov\u201d would remain \u2014 scan again to review it.");
  EXPECT_TRUE(logged(app.pill().activity().detail));
  EXPECT_TRUE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
  EXPECT_TRUE(app.duplicates().dupSelection().empty());
  EXPECT_EQ(app.duplicates().duplicates().size(), 1u);
}

// The demo acts the search and the removal out: its groups land after the search's pause
// without a look at the disk, the removal gets its line and alert, the copies on disk stay
// where they were and the wrapped services are never asked to move anything.
TEST_F(DuplicatesWorkTest, TheDemoMovesNothingAndSaysSo) {
  const std::string content = test::patterned(kCopySize, 13);
  auto first = home.file("~/Documents/song.flac", content);
  auto second = home.file("~/Downloads/song.flac", content);
  TrashLog::setShared(std::make_shared<TrashLog>(dataFolder()));
  auto& app = startOn(demoServices);
  app.duplicatesWork().scanDuplicates();
  ASSERT_TRUE(waitFor([&] { return app.duplicates().dupPhase().kind == Phase::Kind::done; }));
  EXPECT_EQ(demoPauses.taken(), std::vector<double>{DemoCoreServices::kDuplicatesSeconds});
  ASSERT_EQ(app.duplicates().duplicates(), DemoData::duplicates());
  app.duplicatesWork().selectAllButFirst(app.duplicates().duplicates().front().files);

  app.duplicatesWork().trashDuplicates();
  ASSERT_TRUE(waitFor([&] { return app.pill().activity().kind == PillActivity::Kind::alert; }));
  EXPECT_EQ(app.pill().activity(),
            PillActivity::alert("Demo mode",
                                "Moved duplicates to the Trash \u2014 nothing on disk changed"));
  EXPECT_TRUE(
      logged("Demo mode \u2014 Moved duplicates to the Trash (nothing on disk changed)"));
  EXPECT_EQ(services.duplicateRemovals, 0);
  EXPECT_EQ(fs::file_size(first), kCopySize);
  EXPECT_EQ(fs::file_size(second), kCopySize);
  EXPECT_FALSE(inTrashLog(second));
}

TEST_F(DuplicatesWorkTest, NothingTickedDoesNothing) {
  auto& app = startWithTrash();
  const auto activity = app.pill().activity();
  const auto before = lines();
  app.duplicatesWork().trashDuplicates();
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(app.pill().activity(), activity);
  EXPECT_EQ(lines(), before);
}

TEST_F(DuplicatesWorkTest, ALargeFileMovesWithItsLineAndLeavesTheList) {
  auto big = home.file("~/Downloads/disk image.iso", std::string(300'000, 'i'));
  auto& app = startWithTrash();
  DeepScanResult deep;
  deep.root.path = home.home().string();
  deep.largeFiles = {{big.string(), 307'200, {}, false}, {"/elsewhere/keep.bin", 100, {}, false}};
  app.scan().setDeep(deep);

  app.duplicatesWork().trashLargeFile(deep.largeFiles.front());
  ASSERT_TRUE(waitFor([&] { return app.scan().deep()->largeFiles.size() == 1; }));
  EXPECT_EQ(app.scan().deep()->largeFiles.front().path, "/elsewhere/keep.bin");
  EXPECT_FALSE(fs::exists(big));
  EXPECT_TRUE(inTrashLog(big));
  EXPECT_TRUE(logged("Moved disk image.iso (" + ByteFormat::string(307'200) + ") to the Trash"));
  EXPECT_EQ(app.pill().activity(), PillActivity::finished("In the Trash", 307'200, false));
  EXPECT_NE(trashList().find(" " + big.string() + "\n"), std::string::npos);
  EXPECT_EQ(services.fileRemovals, 1);  // through the core services
}

// The demo drops the file from the list as a move would, with its demo line, and moves
// nothing: the wrapped services are never asked.
TEST_F(DuplicatesWorkTest, TheDemoDropsALargeFileFromTheListAndMovesNothing) {
  auto big = home.file("~/Downloads/disk image.iso", std::string(300'000, 'i'));
  TrashLog::setShared(std::make_shared<TrashLog>(dataFolder()));
  auto& app = startOn(demoServices);
  DeepScanResult deep;
  deep.largeFiles = {{big.string(), 307'200, {}, false}};
  app.scan().setDeep(deep);

  app.duplicatesWork().trashLargeFile(deep.largeFiles.front());
  ASSERT_TRUE(waitFor([&] { return app.scan().deep()->largeFiles.empty(); }));
  EXPECT_TRUE(
      logged("Demo mode \u2014 Moved disk image.iso to the Trash (nothing on disk changed)"));
  EXPECT_EQ(app.pill().activity(),
            PillActivity::alert(
                "Demo mode", "Moved disk image.iso to the Trash \u2014 nothing on disk changed"));
  EXPECT_TRUE(fs::exists(big));
  EXPECT_FALSE(inTrashLog(big));
  EXPECT_EQ(services.fileRemovals, 0);
}

TEST_F(DuplicatesWorkTest, ALargeFileTheGuardRefusesStays) {
  auto key = home.file("~/.ssh/id_backup", std::string(10'000, 'k'));
  auto& app = startWithTrash();
  DeepScanResult deep;
  deep.largeFiles = {{key.string(), 12'288, {}, false}};
  app.scan().setDeep(deep);
  const auto before = lines();

  app.duplicatesWork().trashLargeFile(deep.largeFiles.front());
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  EXPECT_TRUE(fs::exists(key));
  EXPECT_EQ(app.scan().deep()->largeFiles.size(), 1u);
  EXPECT_EQ(lines(), before);
}

// A user service is stopped (by name, after "--") before its file moves; an autostart
// entry is only moved. Either way the finding leaves the list with a trash line.
TEST_F(DuplicatesWorkTest, StartupItemsStopTheirUserServiceFirst) {
  struct Case {
    std::string file;
    std::vector<test::FakeRunner::Call> calls;
  };
  const std::vector<Case> cases{
      {"~/.config/systemd/user/sync-agent.service",
       {{"systemctl", {"--user", "stop", "--", "sync-agent.service"}, 10}}},
      {"~/.config/autostart/helper.desktop", {}},
  };
  auto& app = startWithTrash();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto file = home.file(c.file, "[Unit]\n");
    const SecurityFinding finding = syncAgent(c.file, file);
    app.protection().setSecurity({finding});
    test::FakeRunner runner;
    {
      platform::ScopedSeam<CommandRunner> seam(runner);
      app.duplicatesWork().trashSecurityItem(finding);
      ASSERT_TRUE(waitFor([&] { return app.protection().security().empty(); }));
    }
    EXPECT_EQ(runner.calls(), c.calls);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(inTrashLog(file));
    EXPECT_TRUE(logged("Moved \u201cSync agent\u201d to the Trash"));
  }
}

// The demo drops a protection finding as a move would, stops nothing and moves nothing.
TEST_F(DuplicatesWorkTest, TheDemoDropsASecurityItemAndStopsOrMovesNothing) {
  auto file = home.file("~/.config/systemd/user/sync.service", "[Unit]\n");
  TrashLog::setShared(std::make_shared<TrashLog>(dataFolder()));
  auto& app = startOn(demoServices);
  const SecurityFinding finding = syncAgent("sync", file);
  app.protection().setSecurity({finding});
  test::FakeRunner runner;
  {
    platform::ScopedSeam<CommandRunner> seam(runner);
    app.duplicatesWork().trashSecurityItem(finding);
    ASSERT_TRUE(waitFor([&] { return app.protection().security().empty(); }));
  }
  EXPECT_TRUE(runner.calls().empty());
  EXPECT_TRUE(
      logged("Demo mode \u2014 Moved Sync agent to the Trash (nothing on disk changed)"));
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(inTrashLog(file));
  EXPECT_EQ(services.fileRemovals, 0);
}

TEST(UserUnitToStop, OnlyPlainServiceFilesInTheUsersUnitFolder) {
  test::TempHome home;
  const std::string units = (platform::configHome() / "systemd/user/").string();
  struct Case {
    std::string path;
    std::optional<std::string> unit;
  };
  const std::vector<Case> cases{
      {units + "backup.service", "backup.service"},
      {units + "backup.timer", std::nullopt},
      {units + "nested/backup.service", std::nullopt},
      {units + "-x.service", std::nullopt},
      {units + ".service", std::nullopt},
      {"/etc/systemd/user/backup.service", std::nullopt},
      {(platform::configHome() / "autostart/backup.desktop").string(), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DuplicatesWork::userUnitToStop(c.path), c.unit) << c.path;
  }
}

}  // namespace
}  // namespace quillbay::testing
