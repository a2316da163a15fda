// The clean road: a scripted cleaner's reports through the finish (log lines, sounds,
// ticks and findings afterwards), the keep set, the demo clean, and one clean on the real
// core over a fixture home.
#include <QCoreApplication>
#include <QElapsedTimer>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/core_services.h"
#include "core/clean/trash_log.h"
#include "core/disk/history_store.h"
#include "core/platform/shell.h"
#include "core/scan/catalog.h"
#include "core/scan/scanner.h"
#include "core/sessions/artifact_scanner.h"
#include "tests/app/support/model_fixture.h"
#include "tests/app/support/operations_fixture.h"
#include "tests/app/support/space_nodes.h"
#include "tests/support/file_dates.h"

namespace quillbay::testing {
namespace {

namespace fs = std::filesystem;

Finding findingOf(const std::string& id, std::vector<std::pair<std::string, std::int64_t>> items,
                  RemovalMethod method = RemovalMethod::delete_) {
  Recipe recipe;
  recipe.id = id;
  recipe.title = id;
  recipe.method = method;
  std::vector<FindingItem> made;
  for (auto& [path, bytes] : items) {
    made.push_back(
        FindingItem::make(std::nullopt, std::filesystem::path(path), path, std::nullopt, bytes));
  }
  return Finding(recipe, std::move(made));
}

class CleanRunTest : public OperationsFixture {
 protected:
  void SetUp() override {
    scan.setFindings({findingOf("one", {{"/h/a", 10}, {"/h/b", 20}, {"/h/u", 5}}),
                      findingOf("two", {{"/h/c", 30}})});
    for (auto id : {"/h/a", "/h/b", "/h/c"}) review.toggleItem(id);
    review.reviewTidySelection();
  }
  std::vector<std::string> logTexts() {
    std::vector<std::string> texts;
    for (const auto& entry : log.entries()) texts.push_back(entry.text);
    return texts;  // newest first
  }
  void cleanWith(CleanReport report) {
    core.cleaned.set({report});
    cleanRun.clean();
    ASSERT_TRUE(waitFor([&] { return clean.cleanPhase().kind == Phase::Kind::done; }));
  }
};

TEST_F(CleanRunTest, FailuresAndRefusalsStayTickedCleanedIdsLeave) {
  CleanReport report;
  report.lines = {{"one", 10, 1, 1}, {"two", 0, 0, 1}};
  report.estimated = 6'000'000'000;
  report.movedToTrash = 1'000'000'000;
  report.verified = 0;
  report.failures = {{"/h/b", "busy"}};
  report.refused = {{"/h/c", "changed"}};
  cleanWith(report);
  EXPECT_EQ(core.lastKeep(), std::set<std::string>{"/h/u"}) << "the keep set is the unticked";
  EXPECT_EQ(clean.tickedIds(), (std::set<std::string>{"/h/b", "/h/c"}));
  const auto& findings = scan.findings();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].items.size(), 2u);  // b and u
  EXPECT_EQ(findings[1].items.size(), 1u);
  auto texts = logTexts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "2 items skipped \u2014 open History for reasons");
  EXPECT_EQ(texts[1], "Cleaned 2 groups \u2014 6 GB cleared (1 GB in the Trash); free space +0 KB");
  EXPECT_EQ(sound.names().back(), "bigCleanDone");
  EXPECT_EQ(clean.reports().size(), 1u);
  ASSERT_TRUE(clean.lastReport());
  EXPECT_EQ(pillState.activity(), PillActivity::finished("Cleared", 6'000'000'000, true));
}

// After a clean the measured tree, and the ledger's "Your files" read from it, no longer hold
// what the clean removed: the space map and the whole-disk page follow the disk. What
// failed stays.
// Findings that land while the clean runs (a rescan) lose what it removed, not the ones
// it was reviewed from; the ticks left are the ones it did not remove.
TEST_F(CleanRunTest, FindingsReplacedDuringTheCleanLoseTheCleanedItems) {
  core.cleaned.set({CleanReport{}});
  cleanRun.clean();
  scan.setFindings(
      {findingOf("one", {{"/h/a", 10}, {"/h/new", 7}}), findingOf("two", {{"/h/c", 30}})});
  review.toggleItem("/h/new");
  ASSERT_TRUE(waitFor([&] { return clean.cleanPhase().kind == Phase::Kind::done; }));
  const auto& findings = scan.findings();
  ASSERT_EQ(findings.size(), 1u) << "the emptied finding goes";
  ASSERT_EQ(findings[0].items.size(), 1u);
  EXPECT_EQ(findings[0].items[0].id, "/h/new");
  EXPECT_EQ(clean.tickedIds(), std::set<std::string>{"/h/new"});
  EXPECT_EQ(review.selectedCount(), 7);
}

// However few or many of the ticks a clean removes, exactly those leave the ticks and
// the totals.
TEST_F(CleanRunTest, ACleanUnticksWhatItRemovedAmongManyTicks) {
  for (auto id : {"/h/a", "/h/b", "/h/c"}) review.toggleItem(id);
  for (int failing : {39, 0}) {
    std::vector<std::pair<std::string, std::int64_t>> items;
    for (int i = 0; i < 40; ++i) items.push_back({"/m/" + std::to_string(100 + i), 1});
    scan.setFindings({findingOf("many", items)});
    review.toggleFinding(scan.findings()[0]);
    review.reviewTidySelection();
    CleanReport report;
    for (int i = 1; i <= failing; ++i) report.failures[items[i].first] = "busy";
    cleanWith(report);
    EXPECT_EQ(clean.tickedIds().size(), static_cast<std::size_t>(failing)) << failing;
    EXPECT_FALSE(clean.tickedIds().contains("/m/100")) << failing;
    EXPECT_EQ(review.selectedCount(), failing) << failing;
    clean.setCleanPhase(Phase::idle());
  }
}

TEST_F(CleanRunTest, TheMeasuredTreeAndTheLedgerFollowTheClean) {
  using test::folder;
  DeepScanResult deep;
  deep.root = folder("/h", 1000,
                     {folder("/h/big", 930), folder("/h/c", 30), folder("/h/b", 25),
                      folder("/h/a", 10), folder("/h/u", 5)});
  deep.largeFiles = {{"/h/c", 30, {}, false}, {"/h/big", 930, {}, false}};
  scan.setDeep(deep);
  core.setFree(FakeCoreServices::kTotal / 4);
  CleanReport report;
  report.lines = {{"one", 10, 1, 1}, {"two", 30, 1, 0}};
  report.estimated = 40;
  report.failures = {{"/h/b", "busy"}};
  cleanWith(report);
  ASSERT_TRUE(scan.deep());
  EXPECT_EQ(scan.deep()->root,
            folder("/h", 960, {folder("/h/big", 930), folder("/h/b", 25), folder("/h/u", 5)}));
  ASSERT_EQ(scan.deep()->largeFiles.size(), 1u);
  EXPECT_EQ(scan.deep()->largeFiles[0].path, "/h/big");
  ASSERT_TRUE(waitFor([&] { return disk.ledger().has_value(); }));
  ASSERT_FALSE(disk.ledger()->parts.empty());
  EXPECT_EQ(disk.ledger()->parts[0].title, "Your files");
  EXPECT_EQ(disk.ledger()->parts[0].bytes, 960);
}

struct SoundCase {
  std::int64_t estimated;
  const char* sound;
};

class CleanSoundTest : public CleanRunTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(CleanSoundTest, BigSoundOnlyAboveFiveGigabytes) {
  CleanReport report;
  report.lines = {{"one", GetParam().estimated, 3, 0}};
  report.estimated = GetParam().estimated;
  report.verified = 2'000'000'000;
  cleanWith(report);
  EXPECT_EQ(sound.names().back(), GetParam().sound);
  auto texts = logTexts();
  EXPECT_EQ(texts[0].rfind("Cleaned 1 group \u2014 ", 0), 0u) << texts[0];
  EXPECT_EQ(texts[0].find("Trash"), std::string::npos);
  EXPECT_NE(texts[0].find("; free space +2 GB"), std::string::npos) << texts[0];
  EXPECT_TRUE(clean.tickedIds().empty());
  EXPECT_EQ(scan.findings().size(), 1u) << "the emptied finding left";
}

INSTANTIATE_TEST_SUITE_P(Thresholds, CleanSoundTest,
                         ::testing::Values(SoundCase{5'000'000'000, "cleanDone"},
                                           SoundCase{5'000'000'001, "bigCleanDone"}));

TEST_F(CleanRunTest, CleanWhileOneRunsStartsNothing) {
  core.cleaned.hold();
  cleanRun.clean();
  cleanRun.clean();
  core.cleaned.release();
  ASSERT_TRUE(waitFor([&] { return !clean.cleanPhase().isRunning(); }));
  Async::pool().waitForDone();
  EXPECT_EQ(core.cleaned.calls(), 1);
  EXPECT_EQ(clean.reports().size(), 1u);
}

TEST_F(CleanRunTest, ClearedProgressScalesToTwoHundredGigabytes) {
  EXPECT_EQ(cleanRun.clearedProgress(), 0);
  CleanReport half;
  half.estimated = 100'000'000'000;
  clean.setReports({half});
  EXPECT_DOUBLE_EQ(cleanRun.clearedProgress(), 0.5);
  clean.setReports({half, half, half});
  EXPECT_EQ(cleanRun.clearedProgress(), 1);
}

TEST_F(ModelFixture, DemoCleanPretends) {
  launchWith({"--demo"});
  start();
  model->scan().setFindings({findingOf("bin", {{"/d/t", 2'000'000'000}}, RemovalMethod::trash),
                             findingOf("cache", {{"/d/c", 8'000'000'000}})});
  model->review().toggleItem("/d/t");
  model->review().toggleItem("/d/c");
  model->review().reviewTidySelection();
  model->cleanRun().clean();
  ASSERT_TRUE(waitFor([&] { return model->clean().lastReport().has_value(); }));
  EXPECT_EQ(demoPauses.taken(), std::vector<double>{DemoCoreServices::kCleanSeconds});
  const auto& report = *model->clean().lastReport();
  EXPECT_EQ(report.verified, 7'680'000'000);
  EXPECT_EQ(report.movedToTrash, 2'000'000'000);
  EXPECT_EQ(report.duration, 1.8);
  EXPECT_TRUE(model->scan().findings().empty());
  EXPECT_EQ(sound.names().back(), "cleanDone");
}

// A clean the services only act out takes the same road: on the pool, landing after their
// pause (not once the clean's owner is gone), it tells the log so and leaves the history
// store as it was.
TEST_F(OperationsFixture, ActedCleanLandsAfterItsPauseAndStoresNothing) {
  DemoPauses pauses;
  DemoCoreServices demo(core, pauses.pause());
  services.core = &demo;
  scan.setFindings({findingOf("cache", {{"/d/c", 3'000'000'000}})});
  review.toggleItem("/d/c");
  review.reviewTidySelection();
  cleanRun.clean();
  ASSERT_TRUE(waitFor([&] { return clean.cleanPhase().kind == Phase::Kind::done; }));
  EXPECT_EQ(pauses.taken(), std::vector<double>{DemoCoreServices::kCleanSeconds});
  EXPECT_EQ(core.cleaned.calls(), 0) << "the wrapped services are never asked";
  ASSERT_FALSE(log.entries().empty());
  EXPECT_EQ(log.entries()[0].text, "Demo clean \u2014 3 GB (nothing on disk changed)");
  EXPECT_EQ(log.entries()[0].kind, ActivityEntry::Kind::clean);
  EXPECT_TRUE(store.cleanupReports().empty());
  EXPECT_EQ(clean.reports().size(), 1u);

  // A second acted clean whose owner goes before it lands: nothing lands.
  scan.setFindings({findingOf("more", {{"/d/m", 1'000}})});
  review.toggleItem("/d/m");
  review.reviewTidySelection();
  {
    CleanState gone;
    gone.setPendingSelections(clean.pendingSelections());
    CleanRun run(gone, scan, plan, pill, monitor, services);
    run.clean();
  }
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(clean.reports().size(), 1u);
}

// The real cleaner on a fixture home: an old installer goes to the home Trash and the
// history store gains one report.
TEST_F(ModelFixture, RealCleanPutsTheItemInTheTrash) {
  auto installer = home.file("~/Downloads/Old Tool.dmg", std::string(90'000, 'd'));
  test::setModificationDate(installer, test::daysAgo(40));
  TrashLog::setShared(std::make_shared<TrashLog>(dataFolder()));
  model = std::make_unique<AppModel>();
  model->start(CoreServices::real(), sound, launch());
  const Recipe* recipe = nullptr;
  for (const auto& candidate : Catalog::all()) {
    if (candidate.id == "installers") recipe = &candidate;
  }
  ASSERT_NE(recipe, nullptr);
  Scanner scanner(ScanContext::make(home.home().string(), CoreServices::real().now()), {*recipe});
  auto finding = scanner.evaluate(*recipe);
  ASSERT_EQ(finding.items.size(), 1u);
  model->scan().setFindings({finding});
  model->review().toggleFinding(finding);
  model->review().reviewTidySelection();
  auto before = model->store()->cleanupReports().size();
  model->cleanRun().clean();
  ASSERT_TRUE(waitFor([&] { return model->clean().cleanPhase().kind == Phase::Kind::done; }));
  const auto& report = *model->clean().lastReport();
  std::string reasons;
  for (const auto& [key, why] : report.failures) reasons += key + ": " + why + "\n";
  for (const auto& [key, why] : report.refused) reasons += key + ": " + why + "\n";
  EXPECT_FALSE(std::filesystem::exists(installer)) << reasons;
  EXPECT_EQ(model->store()->cleanupReports().size(), before + 1);
  EXPECT_TRUE(model->scan().findings().empty());
  auto listed = Shell::run("trash-list", {}, 60);
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find(" " + installer.string() + "\n"), std::string::npos) << listed.out;
}

// Four node projects with their node_modules under ~/code, as the scan finds them.
std::vector<Artifact> nodeProjects(test::TempHome& home) {
  for (const char* name : {"p1", "p2", "p3", "p4"}) {
    home.file(std::string("code/") + name + "/package.json", "{}");
    // Above the scan's 1 MiB floor.
    home.file(std::string("code/") + name + "/node_modules/dep/index.js",
              std::string(1'100'000, 'j'));
  }
  auto found = ArtifactScanner::scan({home.path("code").string()}, 9, {}, [] { return false; });
  std::sort(found.begin(), found.end(),
            [](const Artifact& a, const Artifact& b) { return a.path < b.path; });
  return found;
}

// The real removal of build folders steps through them one by one (0, ¼, ½, ¾), then
// measures what was freed; each folder gets a line titled by its project and kind.
TEST_F(ModelFixture, BuildFolderCleanStepsThroughEachFolder) {
  const auto artifacts = nodeProjects(home);
  ASSERT_EQ(artifacts.size(), 4u);
  std::vector<std::pair<std::string, double>> steps;
  const CleanReport report =
      CoreServices::real()
          .removeArtifacts(artifacts, [&](const std::string& label,
                                          double fraction) { steps.emplace_back(label, fraction); })
          .outcome;
  const std::string kind = artifacts.front().kind.title;
  EXPECT_EQ(steps, (std::vector<std::pair<std::string, double>>{{kind + " \u00b7 p1", 0},
                                                                {kind + " \u00b7 p2", 0.25},
                                                                {kind + " \u00b7 p3", 0.5},
                                                                {kind + " \u00b7 p4", 0.75},
                                                                {"Measuring what was freed", 1}}));
  std::vector<std::string> titles;
  for (const auto& line : report.lines) titles.push_back(line.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"p1 \u00b7 " + kind, "p2 \u00b7 " + kind,
                                              "p3 \u00b7 " + kind, "p4 \u00b7 " + kind}));
  EXPECT_TRUE(report.failures.empty());
  for (const auto& artifact : artifacts) EXPECT_FALSE(fs::exists(artifact.path)) << artifact.path;
}

// After a clean of build folders, the ones removed leave the list and their ticks go; one
// that could not be removed stays listed and ticked.
TEST_F(ModelFixture, BuildFolderCleanLeavesTheFailedFolderListedAndTicked) {
  auto artifacts = nodeProjects(home);
  ASSERT_EQ(artifacts.size(), 4u);
  // The third no longer looks like its kind: the re-check refuses it.
  fs::remove(home.path("code/p3/package.json"));
  model = std::make_unique<AppModel>();
  model->start(CoreServices::real(), sound, launch());
  model->scan().setArtifacts(artifacts);
  std::set<std::string> all;
  for (const auto& artifact : artifacts) all.insert(artifact.path);
  model->clean().setArtifactSelection(all);
  model->review().reviewArtifacts();
  model->cleanRun().clean();
  ASSERT_TRUE(waitFor([&] { return model->clean().cleanPhase().kind == Phase::Kind::done; }));
  ASSERT_EQ(model->scan().artifacts().size(), 1u);
  EXPECT_EQ(model->scan().artifacts().front().path, artifacts[2].path);
  EXPECT_EQ(model->clean().artifactSelection(), std::set<std::string>{artifacts[2].path});
  EXPECT_TRUE(fs::exists(artifacts[2].path));
  EXPECT_EQ(model->clean().lastReport()->failures.size(), 1u);
}

}  // namespace
}  // namespace quillbay::testing
