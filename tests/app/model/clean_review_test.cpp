// Ticks, totals, the reviews and the quick clean on scripted core services.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <functional>

#include "tests/app/support/operations_fixture.h"

namespace quillbay::testing {
namespace {

// The path serves as the item's id and label too, which is why the tests tick by path. No file is
// made: the sizes are simply what is passed in.
Finding findingAt(const std::string& id, Safety safety,
                  std::vector<std::pair<std::string, std::int64_t>> items,
                  std::vector<RunningGuard> blockedBy = {}) {
  Recipe recipe;
  recipe.id = id;
  recipe.title = id;
  recipe.safety = safety;
  std::vector<FindingItem> made;
  for (auto& [path, bytes] : items) {
    made.push_back(
        FindingItem::make(std::nullopt, std::filesystem::path(path), path, std::nullopt, bytes));
  }
  return Finding(recipe, std::move(made), std::move(blockedBy));
}

class CleanReviewTest : public OperationsFixture {
 protected:
  void SetUp() override {
    // The subfolder lies inside the other item's folder, yet both sizes count, so this finding is
    // worth 150 when ticked whole. The other two add 30 for review and 7 that a running process
    // blocks.
    scan.setFindings({findingAt("safe", Safety::safe, {{"/h/cache", 100}, {"/h/cache/sub", 50}}),
                      findingAt("review", Safety::review, {{"/h/review", 30}}),
                      findingAt("blocked", Safety::safe, {{"/h/blocked", 7}},
                                {RunningGuard::forProcess("code", "Code")})});
  }
};

TEST_F(CleanReviewTest, TogglesAndStates) {
  // A reference into the current list, good only while the findings are not replaced.
  const auto& safe = scan.findings()[0];
  EXPECT_EQ(review.selectionState(safe), TickState::none);
  review.toggleItem("/h/cache");
  EXPECT_EQ(review.selectionState(safe), TickState::some);
  review.toggleFinding(safe);
  EXPECT_EQ(review.selectionState(safe), TickState::all);
  review.toggleFinding(safe);
  EXPECT_EQ(review.selectionState(safe), TickState::none);
  // A finding with no items reads as unticked, although one could say that all of its items are
  // ticked.
  EXPECT_EQ(review.selectionState(Finding{}), TickState::none);
}

// The totals the pages read are kept tick by tick; at every step they agree with a recount
// over the findings and the ticks, through ticks of items, findings and projects, ticks
// the findings don't know, a replaced selection, replaced findings, an id two findings
// share and safe ticks added in place.
TEST_F(CleanReviewTest, RunningTotalsAgreeWithARecountAtEveryStep) {
  // Read afresh each time: replaced findings are a new list.
  auto findings = [&]() -> const std::vector<Finding>& { return scan.findings(); };
  ProjectGroup project;
  // The first id is in the safe finding (50), the second in the review one (30) and the third in
  // neither, hence 80 bytes, 50 of them safe, over two groups.
  project.itemIDs = {"/h/cache/sub", "/h/review", "/elsewhere/build"};
  // The steps build on each other: each expectation holds only after all the steps before it, so
  // inserting or moving one changes the numbers that follow.
  struct Step {
    const char* behaviour;
    std::function<void()> act;
    // `bytes` covers every counted tick and `safeBytes` those in safe findings; `safeState` is the
    // state of the first finding in the list.
    std::int64_t bytes, safeBytes;
    int groups;
    TickState safeState;
  } steps[] = {
      {"one item", [&] { review.toggleItem("/h/cache/sub"); }, 50, 50, 1, TickState::some},
      {"the rest of its finding", [&] { review.toggleFinding(findings()[0]); }, 150, 150, 1,
       TickState::all},
      {"a blocked item counts nowhere", [&] { review.toggleItem("/h/blocked"); }, 150, 150, 1,
       TickState::all},
      {"an id of no finding", [&] { review.toggleItem("/elsewhere"); }, 150, 150, 1,
       TickState::all},
      {"untick the finding", [&] { review.toggleFinding(findings()[0]); }, 0, 0, 0,
       TickState::none},
      {"a project over two findings", [&] { review.toggleProject(project); }, 80, 50, 2,
       TickState::some},
      {"the project again unticks it", [&] { review.toggleProject(project); }, 0, 0, 0,
       TickState::none},
      {"select safe only", [&] { review.selectSafeOnly(); }, 150, 150, 1, TickState::all},
      {"then a review item", [&] { review.toggleItem("/h/review"); }, 180, 150, 2,
       TickState::all},
      {"then one safe item off", [&] { review.toggleItem("/h/cache"); }, 80, 50, 2,
       TickState::some},
      {"the findings replaced",
       [&] {
         // The ticks on "/h/cache/sub" and "/h/review" outlive the replacement and take the new
         // sizes: 70 + 30 = 100. "/h/new" arrives unticked, so the finding is only partly ticked.
         scan.setFindings({findingAt("safe", Safety::safe, {{"/h/cache/sub", 70}, {"/h/new", 5}}),
                           findingAt("review", Safety::review, {{"/h/review", 30}})});
       },
       100, 70, 2, TickState::some},
      {"the selection replaced", [&] { review.selectSafeOnly(); }, 75, 75, 1, TickState::all},
      {"one item of it off", [&] { review.toggleItem("/h/new"); }, 70, 70, 1, TickState::some},
      {"partly ticked, the finding ticks whole", [&] { review.toggleFinding(findings()[0]); }, 75,
       75, 1, TickState::all},
      {"findings sharing an id",
       [&] {
         // "/h/new" is still ticked but no finding holds it now, so only the 70 counts. Ticking
         // the first finding then adds 5 there and 30 in the other one through the shared id,
         // which gives 105.
         scan.setFindings({findingAt("safe", Safety::safe, {{"/h/cache/sub", 70}, {"/h/both", 5}}),
                           findingAt("review", Safety::review, {{"/h/both", 30}})});
       },
       70, 70, 1, TickState::some},
      {"a finding ticked whole ticks the shared id in both",
       [&] { review.toggleFinding(findings()[0]); }, 105, 75, 2, TickState::all},
      {"and unticked whole unticks it in both", [&] { review.toggleFinding(findings()[0]); }, 0, 0,
       0, TickState::none},
      {"findings holding every tick",
       [&] {
         // The tick on "/h/new" has lasted unseen through the steps with a shared id, because
         // unticking a finding removes only the ids it holds. It counts again here for 5, and
         // "/h/x" adds 1 in the next step.
         scan.setFindings({findingAt("safe", Safety::safe, {{"/h/new", 5}, {"/h/x", 1}}),
                           findingAt("review", Safety::review, {{"/h/r2", 30}})});
       },
       5, 5, 1, TickState::some},
      {"select safe only adds the rest", [&] { review.selectSafeOnly(); }, 6, 6, 1, TickState::all},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.behaviour);
    step.act();
    // The written numbers catch a mistake that the running totals and the recount might share; the
    // recount further down catches totals that drift from the ticks.
    EXPECT_EQ(review.selectedCount(), step.bytes);
    EXPECT_EQ(review.safeSelectedCount(), step.safeBytes);
    EXPECT_EQ(review.selectedGroupCount(), step.groups);
    EXPECT_EQ(review.selectionState(findings()[0]), step.safeState);
    // The lookup by id has to give the same answer as the one by finding.
    EXPECT_EQ(review.findingState("safe"), step.safeState);
    EXPECT_EQ(review.selectedCount(), selectedBytes(findings(), clean.tickedIds()));
    EXPECT_EQ(review.safeSelectedCount(), selectedBytes(findings(), clean.tickedIds(), true));
    EXPECT_EQ(static_cast<std::size_t>(review.selectedGroupCount()),
              selectedGroupCount(findings(), clean.tickedIds()));
  }
}

// Ticking a finding is one change, announced once, whatever its number of items: the pages
// recount once, not once per item.
TEST_F(CleanReviewTest, TickingAFindingAnnouncesOnce) {
  scan.setFindings({findingAt("big", Safety::safe,
                              {{"/h/a", 1}, {"/h/b", 1}, {"/h/c", 1}, {"/h/d", 1}})});
  // The spy starts after the findings are set, so it counts only what the ticks announce. With
  // four items, announcing each one would give 4 instead of 1.
  QSignalSpy announced(&clean, &CleanState::selectedChanged);
  review.toggleFinding(scan.findings()[0]);
  EXPECT_EQ(announced.count(), 1);
  review.toggleItem("/h/a");
  // One item was just unticked, so the finding is partly ticked and this fills it up again. That
  // is one announcement each for the finding, the item and the finding: 3.
  review.toggleFinding(scan.findings()[0]);
  EXPECT_EQ(announced.count(), 3);
  EXPECT_EQ(review.selectionState(scan.findings()[0]), TickState::all);
}

TEST_F(CleanReviewTest, BlockedTicksCountNowhere) {
  // 100 + 30 gives 130; the 7 of the blocked item is left out of the bytes, the safe bytes and the
  // groups alike.
  for (auto id : {"/h/cache", "/h/review", "/h/blocked"}) review.toggleItem(id);
  EXPECT_EQ(review.selectedCount(), 130);
  EXPECT_EQ(review.safeSelectedCount(), 100);
  EXPECT_EQ(review.selectedGroupCount(), 2);
  review.reviewTidySelection();
  // The blocked finding gets no pending selection either, although its item is ticked.
  ASSERT_EQ(clean.pendingSelections().size(), 2u);
  EXPECT_TRUE(clean.showCleanSheet());
}

// The pending lists refer to the findings' own items, the ticked ones in the findings'
// order, and stay readable after the findings are replaced.
TEST_F(CleanReviewTest, AReviewSharesTheFindingsItemsRatherThanCopyingThem) {
  scan.setFindings({findingAt("safe", Safety::safe, {{"/h/a", 1}, {"/h/b", 2}, {"/h/c", 3}}),
                    findingAt("review", Safety::review, {{"/h/r", 4}})});
  const auto& findings = scan.findings();
  // Leaving out "/h/b" makes the first finding partly ticked and the second wholly ticked, so both
  // ways of building a selection are covered.
  for (auto id : {"/h/c", "/h/a", "/h/r"}) review.toggleItem(id);
  review.reviewTidySelection();
  const auto& pending = clean.pendingSelections();
  ASSERT_EQ(pending.size(), 2u);
  ASSERT_EQ(pending[0].items.size(), 2u);
  // Addresses are compared because equal values would also pass for copies.
  EXPECT_EQ(&pending[0].items[0], &findings[0].items[0]) << "some ticked: no copy";
  EXPECT_EQ(&pending[0].items[1], &findings[0].items[2]);
  ASSERT_EQ(pending[1].items.size(), 1u);
  EXPECT_EQ(&pending[1].items[0], &findings[1].items[0]) << "all ticked: no copy";

  // From here the pending selections alone must keep the items alive. `findings` now shows the
  // empty list, so it is no longer used.
  scan.setFindings({});
  std::vector<std::string> ids;
  for (const auto& selection : pending) {
    for (const auto& item : selection.items) ids.push_back(item.id);
  }
  // "/h/c" with 3 bytes comes before "/h/a" with 1, so a finding's own order is not the order the
  // items were passed in. This is the order the address checks above relied on.
  EXPECT_EQ(ids, (std::vector<std::string>{"/h/c", "/h/a", "/h/r"}));
  // The plain form holds ordinary lists of items, so here values are compared and not addresses.
  auto plain = cleanSelectionsOf(pending);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].items, (std::vector<FindingItem>{pending[0].items[0], pending[0].items[1]}));
}

TEST_F(CleanReviewTest, SafeReviewWithOnlyReviewTicksOpensNothing) {
  review.toggleItem("/h/review");
  // With no safe tick there is nothing to review, so the sheet stays shut. The tick itself is
  // kept, and the wider review below still finds it.
  review.reviewSafeSelection();
  EXPECT_TRUE(clean.pendingSelections().empty());
  EXPECT_FALSE(clean.showCleanSheet());
  review.reviewTidySelection();
  EXPECT_EQ(clean.pendingSelections().size(), 1u);
}

TEST_F(CleanReviewTest, ReclaimableCountsTheFolderAndInsideNotSiblings) {
  Artifact inside, at;
  inside.path = "/h/cache/node_modules";
  inside.bytes = 1000;
  at.path = "/h/cache";
  at.bytes = 5000;
  scan.setArtifacts({inside, at});
  // 1150 is the two finding items, 100 on the folder itself and 50 inside it, plus the 1000 of the
  // artifact inside. The 5000 of the artifact at the folder's own path is not added.
  EXPECT_EQ(review.reclaimableBytes("/h/cache"), 1150);
  // "/h/cach" is the start of the text "/h/cache" but not a folder above it, so a plain text
  // prefix match would fail here.
  EXPECT_EQ(review.reclaimableBytes("/h/cach"), 0);
}

TEST_F(CleanReviewTest, QuickCleanScansLeftoversThenReviewsWithinAFifthOfASecond) {
  // With no findings a quick clean has to scan first; the findings from SetUp would make it skip
  // that.
  scan.setFindings({});
  core.recipes.set({{findingAt("fresh", Safety::safe, {{"/h/fresh", 9}})}});
  // Held so that the running phase can be seen before the scan's answer lands.
  core.recipes.hold();
  review.quickClean();
  EXPECT_TRUE(scan.scanPhase().isRunning());
  EXPECT_FALSE(scan.deepPhase().isRunning()) << "only the leftovers part";
  core.recipes.release();
  QElapsedTimer timer;
  timer.start();
  // Events are handled only until the scan ends, so the next check falls between the end of the
  // scan and the opening of the sheet. After ten seconds the loop gives up, and a stuck scan fails
  // the test instead of hanging it.
  while (scan.scanPhase().isRunning() && timer.elapsed() < 10'000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_FALSE(clean.showCleanSheet());
  // The review waits on the scheduler's clock, so the sheet opens only once this fifth of a second
  // has passed.
  scheduler.advance(0.2);
  ASSERT_EQ(clean.pendingSelections().size(), 1u);
  EXPECT_TRUE(clean.showCleanSheet());
}

TEST_F(CleanReviewTest, QuickCleanWithFindingsNeverScans) {
  review.quickClean();
  EXPECT_FALSE(scan.scanPhase().isRunning());
  // The phase alone could miss a scan that had already finished; the call count could not.
  EXPECT_EQ(core.recipes.calls(), 0);
}

}  // namespace
}  // namespace quillbay::testing
