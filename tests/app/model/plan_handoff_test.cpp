// Agent plans in the model: which links are taken, a stale plan, the review's ticks, and
// the receipts of approve-then-clean, decline, a closed clean sheet and a review that
// replaces an approved plan's lists.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <thread>

#include "Quillbay/model/data_folder.h"
#include "core/clean/clean_plan.h"
#include "core/clean/clean_report.h"
#include "core/scan/catalog.h"
#include "core/sessions/plan_receipt.h"
#include "tests/app/support/model_fixture.h"
#include "tests/app/support/operations_fixture.h"

namespace quillbay::testing {
namespace {

// Gives the first catalog recipe of the wanted safety, so the tests depend on no particular
// recipe. If there is none it falls back to the first entry, which needs a catalog that is not
// empty; the tests on ticks would then no longer have the safety they ask for.
const Recipe& catalogRecipe(Safety safety) {
  for (const auto& recipe : Catalog::all()) {
    if (recipe.safety == safety) return recipe;
  }
  return Catalog::all().front();
}

// Each path serves as the location and as the id of its item, which is why the tests can name
// items by path. Every item has 1000 bytes, the size that later rescans are compared with.
Finding findingOf(const Recipe& recipe, std::vector<std::string> paths) {
  std::vector<FindingItem> items;
  for (const auto& path : paths) {
    items.push_back(
        FindingItem::make(std::nullopt, std::filesystem::path(path), path, std::nullopt, 1000));
  }
  return Finding(recipe, std::move(items));
}

TEST(PlanLinks, OnlyTheQuillbayPlanFormWithAPlanId) {
  struct Case {
    const char* link;
    std::optional<std::string> id;
  };
  // Anything after the id, whether path, query or fragment, is ignored, and %30 is decoded to 0
  // before the check. Scheme, host and id must be lower case. A ninth character makes the id
  // invalid, and encoded slashes remain part of the one segment, which then is no id.
  for (const Case& c : std::vector<Case>{
           {"quillbay://plan/0a1b2c3d", "0a1b2c3d"},
           {"quillbay://plan/0a1b2c3d/more?x=1#y", "0a1b2c3d"},
           {"quillbay://plan/%30a1b2c3d", "0a1b2c3d"},
           {"QUILLBAY://plan/0a1b2c3d", std::nullopt},
           {"quillbay://other/0a1b2c3d", std::nullopt},
           {"quillbay://PLAN/0a1b2c3d", std::nullopt},
           {"quillbay://plan/", std::nullopt},
           {"quillbay://plan", std::nullopt},
           {"quillbay://plan/..%2F..%2Fx", std::nullopt},
           {"quillbay://plan/0A1B2C3D", std::nullopt},
           {"quillbay://plan/0a1b2c3d0", std::nullopt},
           {"https://plan/0a1b2c3d", std::nullopt},
       }) {
    EXPECT_EQ(PlanHandoff::planIdOf(QString::fromUtf8(c.link)), c.id) << c.link;
  }
}

// Puts one plan, 0a1b2c3d, through the path an agent's plan takes: a file in the plans folder, a
// link that opens it, a review checked against a rescan, and a receipt on disk. The receipt is
// read back from its file, so the tests see what was really written, and nothing at all when no
// receipt exists.
class PlanHandoffTest : public OperationsFixture {
 protected:
  // A plan of one safe and one review finding, saved now (or `age` ago).
  std::string savePlan(std::chrono::seconds age = std::chrono::seconds(0)) {
    safe = findingOf(catalogRecipe(Safety::safe), {"/h/s1", "/h/s2"});
    checkFirst = findingOf(catalogRecipe(Safety::review), {"/h/r1"});
    // The age goes into the plan's own date and into the time it is saved with, so both agree on
    // how old the plan is.
    CleanPlan saved("0a1b2c3d", core.now() - age, {safe, checkFirst});
    saved.save(PlanHandoff::plansFolder(services.launch), core.now() - age);
    // The rescan reports just what the plan lists, so the review finds every planned item
    // unchanged. Tests that need a difference set their own findings afterwards.
    core.rescanned.set({{safe, checkFirst}});
    return saved.id;
  }
  void openReview() {
    plan.openPlan("quillbay://plan/" + QString::fromStdString(savePlan()));
    // The plan is read in the background, so the review appears some time after openPlan()
    // returns. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(waitFor([&] { return plans.planReview().has_value(); }));
  }
  std::optional<PlanReceipt> receipt() {
    return PlanReceipt::load("0a1b2c3d", PlanHandoff::receiptsFolder(services.launch));
  }

  // Kept as members so that a test can build a changed copy of what the plan was saved with.
  Finding safe, checkFirst;
};

TEST_F(PlanHandoffTest, AnOtherLinkChangesNothing) {
  // Two links without an id and one for another host are no plan links: the page stays and no
  // alert appears, unlike a plan link with a bad id.
  plan.openPlan("quillbay://plan/");
  plan.openPlan("quillbay://plan");
  plan.openPlan("quillbay://other/0a1b2c3d");
  EXPECT_NE(navigation.section(), Page::ai);
  EXPECT_NE(pillState.activity().title, "Plan not found");
}

// A plan link whose segment is no plan id names no plan: the AI page comes forward with the
// alert, and nothing is looked up under that name.
TEST_F(PlanHandoffTest, APlanLinkWithoutAPlanIdIsNotFound) {
  struct Case {
    const char* link;
    const char* shown;
  };
  for (const Case& c : std::vector<Case>{
           {"quillbay://plan/..%2F..%2Fx", "..%2F..%2Fx"},
           {"quillbay://plan/0A1B2C3D?x", "0A1B2C3D"},
           {"quillbay://plan/a b\u00e9", "a%20b%C3%A9"},
           {"quillbay://plan/0123456789012345678901234567890123456789xyz",
            "0123456789012345678901234567890123456789\u2026"},
       }) {
    // Leaves the AI page before each row, so every link has to bring it forward by itself.
    navigation.setSection(Page::overview);
    plan.openPlan(QString::fromUtf8(c.link));
    EXPECT_EQ(navigation.section(), Page::ai) << c.link;
    // Checked without waiting: a segment that is no id is turned down at once, with no file to
    // read first.
    EXPECT_EQ(pillState.activity().detail,
              PillActivity::alert("Plan not found",
                                  std::string("Plan ") + c.shown +
                                      " is gone or more than a day old \u2014 ask for a new one.")
                  .detail)
        << c.link;
    EXPECT_EQ(pillState.activity().title, "Plan not found");
    EXPECT_FALSE(plans.showPlanReview());
  }
  // Not even the folder exists, so none of these names led to a receipt.
  EXPECT_FALSE(std::filesystem::exists(PlanHandoff::receiptsFolder(services.launch)));
}

TEST_F(PlanHandoffTest, TwoDayOldPlanIsNotFoundAndWritesNoReceipt) {
  auto id = savePlan(std::chrono::hours(48));
  plan.openPlan("quillbay://plan/" + QString::fromStdString(id));
  EXPECT_EQ(navigation.section(), Page::ai);
  // This id is well formed, so its file is read before the age can be judged, and the alert
  // arrives later than the page change.
  ASSERT_TRUE(waitFor([&] { return pillState.activity().title == "Plan not found"; }));
  EXPECT_EQ(pillState.activity(),
            PillActivity::alert("Plan not found",
                                "Plan 0a1b2c3d is gone or more than a day old "
                                "\u2014 ask for a new one."));
  EXPECT_FALSE(plans.showPlanReview());
  EXPECT_FALSE(receipt());
}

TEST_F(PlanHandoffTest, ReviewTicksSafeItemsOnly) {
  openReview();
  EXPECT_TRUE(plans.showPlanReview());
  EXPECT_FALSE(plans.planLoading());
  // /h/r1 belongs to the finding that needs a check first, so it is listed in the review but must
  // be ticked by hand.
  EXPECT_EQ(plans.planReview()->ticked, (std::set<std::string>{"/h/s1", "/h/s2"}));
}

TEST_F(PlanHandoffTest, DeclineWritesADeclinedReceipt) {
  openReview();
  plan.declinePlan();
  auto saved = receipt();
  ASSERT_TRUE(saved);
  PlanReceipt expected;
  expected.plan = "0a1b2c3d";
  expected.status = PlanReceipt::Status::declined;
  // The date is set when the plan is declined and cannot be known here. Copying it lets one
  // comparison cover the other fields, which must still have their defaults.
  expected.date = saved->date;
  EXPECT_EQ(*saved, expected);
  EXPECT_FALSE(plans.planReview());
  EXPECT_FALSE(plans.showPlanReview());
}

TEST_F(PlanHandoffTest, ApproveThenCleanWritesTheCleanedReceipt) {
  openReview();
  auto review = *plans.planReview();
  review.ticked.erase("/h/s2");
  review.ticked.insert("/h/r1");
  // The review was copied out above, so the changed ticks count only once they are written back.
  // The approved items are now /h/s1 and /h/r1, one from each finding.
  plans.setPlanReview(review);
  plan.approvePlan();
  EXPECT_FALSE(plans.showPlanReview());
  EXPECT_FALSE(clean.showCleanSheet());
  // The review sheet closes at once and the clean sheet follows after 0.35 seconds. Until then
  // neither sheet is asked for.
  scheduler.advance(0.35);
  EXPECT_TRUE(clean.showCleanSheet());
  ASSERT_EQ(clean.pendingSelections().size(), 2u);

  CleanReport report;
  report.estimated = 1500;
  report.movedToTrash = 500;
  report.verified = -20;
  report.failures = {{"/h/r1", "busy"}};
  // /h/r1 is in both lists and keeps the reason "busy" from the failures, while /h/s1 appears only
  // here and joins them with "moved". The receipt thus has two failure entries, not three.
  report.refused = {{"/h/r1", "changed"}, {"/h/s1", "moved"}};
  core.cleaned.set({report});
  cleanRun.clean();
  ASSERT_TRUE(waitFor([&] { return clean.cleanPhase().kind == Phase::Kind::done; }));
  EXPECT_EQ(core.lastKeep().count("/h/r1"), 0u) << "pending items are never kept";
  auto saved = receipt();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, PlanReceipt::Status::cleaned);
  // Two approved items less two distinct failed paths gives 0. Counting the three reports instead
  // would give -1.
  EXPECT_EQ(saved->approved, 0);  // two items, two failure keys
  EXPECT_EQ(saved->unticked, std::vector<std::string>{"/h/s2"});
  EXPECT_TRUE(saved->skipped.empty());
  EXPECT_EQ(saved->cleared, 1500);
  EXPECT_EQ(saved->movedToTrash, 500);
  // The measured change of free space is passed on with its sign; it may be negative although
  // items were moved.
  EXPECT_EQ(saved->freeSpaceChange, -20);
  EXPECT_EQ(saved->failures,
            (std::map<std::string, std::string>{{"/h/r1", "busy"}, {"/h/s1", "moved"}}));
  EXPECT_FALSE(plans.activePlan());
  EXPECT_FALSE(plans.planReview());
}

// 48 MB written into a planned folder after the review: the clean holds the plan against
// the disk again and leaves that folder alone, and the receipt names it.
TEST_F(PlanHandoffTest, AFolderThatGrewAfterTheReviewIsLeftAlone) {
  openReview();
  plan.approvePlan();
  scheduler.advance(0.35);
  Finding grown = findingOf(catalogRecipe(Safety::safe), {"/h/s1", "/h/s2"});
  // /h/s1 goes from 1000 to 48,000,000 bytes while /h/s2 stays as planned, so the two items of one
  // finding must be treated differently.
  grown.items[0].bytes = 48'000'000;
  core.rescanned.set({{safe, checkFirst}, {grown, checkFirst}});
  CleanReport report;
  report.estimated = 1000;
  core.cleaned.set({report});
  cleanRun.clean();
  ASSERT_TRUE(waitFor([&] { return clean.cleanPhase().kind == Phase::Kind::done; }));

  auto cleaned = core.lastSelections();
  // /h/r1 was never ticked, so its finding adds no selection, and the safe finding is left with
  // /h/s2 alone.
  ASSERT_EQ(cleaned.size(), 1u);
  ASSERT_EQ(cleaned[0].items.size(), 1u);
  EXPECT_EQ(cleaned[0].items[0].id, "/h/s2");
  EXPECT_EQ(core.lastKeep().count("/h/s1"), 1u) << "what was set aside stays in place";
  auto saved = receipt();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, PlanReceipt::Status::cleaned);
  EXPECT_EQ(saved->approved, 1);
  // An item set aside before the clean is listed under skipped, not under failures, and is not
  // part of the approved count of 1.
  ASSERT_EQ(saved->skipped.size(), 1u);
  EXPECT_TRUE(saved->skipped.at("/h/s1").starts_with("Size changed since the preview ("))
      << saved->skipped.at("/h/s1");
  EXPECT_EQ(saved->cleared, 1000);
}

// A planned folder replaced after the review by another of the same size and date: the
// clean holds the plan to the entries its review showed and leaves the newcomer alone.
TEST_F(PlanHandoffTest, AFolderReplacedAfterTheReviewIsLeftAlone) {
  // openReview() would open the link at once, but here the rescan has to carry file identities
  // before the review is made.
  const std::string id = savePlan();
  auto withEntries = [](Finding finding, std::uint64_t firstInode) {
    // Numbers the items upwards from firstInode: the safe items get 10 and 11, the other one 20.
    // The finding is a copy, so the members stay without these identities.
    for (FindingItem& item : finding.items) item.entry = platform::FileIdentity{1, firstInode++};
    return finding;
  };
  core.rescanned.set({{withEntries(safe, 10), withEntries(checkFirst, 20)}});
  plan.openPlan("quillbay://plan/" + QString::fromStdString(id));
  ASSERT_TRUE(waitFor([&] { return plans.planReview().has_value(); }));
  plan.approvePlan();
  scheduler.advance(0.35);
  Finding replaced = withEntries(safe, 10);
  // Path and size still match the plan and only the identity moves from 10 to 99, so a check of
  // name and size alone would let this item through.
  replaced.items[0].entry = platform::FileIdentity{1, 99};
  core.rescanned.set({{replaced, withEntries(checkFirst, 20)}});
  core.cleaned.set({CleanReport{}});
  cleanRun.clean();
  ASSERT_TRUE(waitFor([&] { return clean.cleanPhase().kind == Phase::Kind::done; }));

  auto cleaned = core.lastSelections();
  ASSERT_EQ(cleaned.size(), 1u);
  ASSERT_EQ(cleaned[0].items.size(), 1u);
  EXPECT_EQ(cleaned[0].items[0].id, replaced.items[1].id);
  EXPECT_EQ(core.lastKeep().count(replaced.items[0].id), 1u) << "the newcomer stays in place";
  auto saved = receipt();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->skipped, (std::map<std::string, std::string>{
                                {replaced.items[0].id, std::string(kChangedSincePreview)}}));
}

// A plan file read from the main thread would freeze the window for as long as the file
// takes; the link returns at once and the answer comes when the read is done.
TEST_F(PlanHandoffTest, ThePlanIsReadOffTheMainThread) {
  std::filesystem::create_directories(PlanHandoff::plansFolder(services.launch));
  const auto fifo = PlanHandoff::plansFolder(services.launch) / "0a1b2c3d.json";
  // A named pipe stands in place of the plan file. Opening it for reading blocks until a writer
  // appears, which makes a read on the main thread show up as a hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Feeds the pipe once something reads it, until told to stop.
  std::atomic<bool> stop = false;
  std::thread writer([&] {
    while (!stop) {
      // Opening a pipe for writing without blocking fails while nobody reads it. The loop
      // therefore retries every millisecond and can still notice the stop flag if no reader ever
      // comes.
      int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        // A single brace is not valid JSON, so the read that was held up ends in "Plan not found",
        // the answer awaited below.
        [[maybe_unused]] auto written = ::write(fd, "{", 1);
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  plan.openPlan("quillbay://plan/0a1b2c3d");
  EXPECT_EQ(navigation.section(), Page::ai);
  EXPECT_NE(pillState.activity().title, "Plan not found") << "answered before the read";
  EXPECT_TRUE(waitFor([&] { return pillState.activity().title == "Plan not found"; }));
  // Set before the join, because a writer that never met a reader would otherwise loop forever and
  // the join would not return.
  stop = true;
  writer.join();
}

// A second plan link replaces the review of the first: the first plan's agent gets its
// declined receipt instead of waiting on it.
TEST_F(PlanHandoffTest, AReviewReplacedByAnotherPlanIsDeclined) {
  openReview();
  CleanPlan second("1b2c3d4e", core.now(), {safe});
  second.save(PlanHandoff::plansFolder(services.launch), core.now());
  plan.openPlan("quillbay://plan/1b2c3d4e");
  // Waits for the id and not just for a review, since the first plan's review is there from the
  // start.
  ASSERT_TRUE(
      waitFor([&] { return plans.planReview() && plans.planReview()->plan.id == "1b2c3d4e"; }));
  auto saved = receipt();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, PlanReceipt::Status::declined);
  // The second plan is still under review, so nothing has been decided about it and it has no
  // receipt.
  EXPECT_FALSE(PlanReceipt::load("1b2c3d4e", PlanHandoff::receiptsFolder(services.launch)));
}

TEST_F(PlanHandoffTest, ClosedCleanSheetDeclinesOnce) {
  openReview();
  plan.approvePlan();
  // Called before the 0.35 seconds have passed, so an approved plan can be given up even while its
  // clean sheet is still on the way.
  plan.cancelActivePlan();
  auto saved = receipt();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, PlanReceipt::Status::declined);
  EXPECT_EQ(saved->approved, 0);
  EXPECT_TRUE(saved->unticked.empty());
  EXPECT_TRUE(saved->skipped.empty());
  EXPECT_TRUE(saved->failures.empty());
  // Removes the first receipt so that a second one would be noticed. With the old file in place, a
  // repeated write could not be told from none.
  std::filesystem::remove(PlanHandoff::receiptsFolder(services.launch) / "0a1b2c3d.json");
  plan.cancelActivePlan();
  EXPECT_FALSE(receipt()) << "a second close writes nothing";
}

TEST_F(PlanHandoffTest, ReviewReplacingAnApprovedPlansListsDeclinesIt) {
  openReview();
  plan.approvePlan();
  scan.setFindings({findingOf(catalogRecipe(Safety::safe), {"/h/other"})});
  review.toggleItem("/h/other");
  // Puts the user's own selection in the place of the approved plan's lists. The plan can no
  // longer be cleaned as approved, so it ends as declined.
  review.reviewTidySelection();
  EXPECT_FALSE(plans.activePlan());
  auto saved = receipt();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, PlanReceipt::Status::declined);
}

// However the clean sheet of an approved plan closes, the plan is given up: its agent gets
// the declined receipt.
TEST_F(ModelFixture, ClosingTheCleanSheetGivesUpTheApprovedPlan) {
  auto& app = start();
  const Finding safe = findingOf(catalogRecipe(Safety::safe), {"/h/s1"});
  CleanPlan saved("0a1b2c3d", services.now(), {safe});
  saved.save(PlanHandoff::plansFolder(app.modelServices().launch), services.now());
  services.rescanned.set({{safe}});
  app.planHandoff().openPlan("quillbay://plan/0a1b2c3d");
  ASSERT_TRUE(waitFor([&] { return app.plans().planReview().has_value(); }));
  app.planHandoff().approvePlan();
  scheduler.advance(0.35);
  // The sheet has to be open before it is dismissed, or the dismissal would have nothing to give
  // up.
  ASSERT_EQ(app.navigation().sheet(), NavigationState::Sheet::Clean);
  ASSERT_TRUE(app.plans().activePlan());

  // The test calls nothing on the plan itself: dismissing the sheet is enough to clear the active
  // plan and write its receipt.
  app.dismissSheet(NavigationState::Sheet::Clean);
  EXPECT_EQ(app.navigation().sheet(), NavigationState::Sheet::None);
  EXPECT_FALSE(app.plans().activePlan());
  auto receipt =
      PlanReceipt::load("0a1b2c3d", PlanHandoff::receiptsFolder(app.modelServices().launch));
  ASSERT_TRUE(receipt);
  EXPECT_EQ(receipt->status, PlanReceipt::Status::declined);
}

TEST_F(ModelFixture, DemoPlansLiveInTheRunsFolder) {
  launchWith({"--demo"});
  // Both folders are worked out from the launch settings, so a demo run reads plans and writes
  // receipts below its own folder.
  EXPECT_EQ(PlanHandoff::plansFolder(launch()), DataFolder::demoFolder() / "plans");
  EXPECT_EQ(PlanHandoff::receiptsFolder(launch()), DataFolder::demoFolder() / "receipts");
}

}  // namespace
}  // namespace quillbay::testing
