// The session review sheet's view model over a demo model: the choice and ticks, what
// "Review & tidy" hands over and the running session's footer.
#include "Quillbay/views/sheets/session_review_view_model.h"

#include <QSignalSpy>

#include "core/protection/demo_data.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

// Shares one demo start among the tests, which pick their sessions by whether they still run,
// because the ids come from the demo data.
class SessionSheetTest : public ModelFixture {
 protected:
  // Findings go in first, then strays and sessions are refreshed, so the reviews the tests read
  // are built over a filled model.
  void SetUp() override {
    startDemo();
    model->scan().setFindings(DemoData::findings());
    model->sessionsWork().refreshStrays();
    model->sessionsWork().refreshSessions();
    // Waits until the sessions have arrived, as the refresh may finish later than its call.
    ASSERT_TRUE(waitFor([&] { return !model->sessions().sessions().empty(); }));
  }
  // Hands back a copy, or nothing when no session is in the wanted state.
  std::optional<SessionReview> firstReview(bool running) {
    for (auto& review : model->sessionsLookup().sessionReviews()) {
      if (review.session.isRunning() == running) return review;
    }
    return std::nullopt;
  }
};

// Sets the focus before the sheet appears, then expects it to be used and cleared. The chip, the
// caption and the disabled button together show that the running session was the one picked.
TEST_F(SessionSheetTest, OpeningPicksTheFocusedSessionAndClearsTheFocus) {
  auto running = firstReview(true);
  ASSERT_TRUE(running);
  model->sessions().setSessionReviewFocus(running->id());
  SessionReviewViewModel vm(*model, nullptr);
  vm.focusOnAppear();
  EXPECT_FALSE(model->sessions().sessionReviewFocus());
  EXPECT_EQ(vm.chipText(), QStringLiteral("RUNNING"));
  EXPECT_EQ(vm.footerCaption(), QStringLiteral("Nothing to tidy while the session runs"));
  EXPECT_FALSE(vm.tidyEnabled()) << "a running session hands nothing over";
}

TEST_F(SessionSheetTest, ReviewAndTidyHandsOverOnlyTheTickedRowsOfTheShownReview) {
  auto finished = firstReview(false);
  ASSERT_TRUE(finished);
  // Collects the ids to remove from the review itself, as the set the view model should tick on
  // selection.
  std::vector<std::string> removable;
  for (const auto& row : finished->rows) {
    if (row.decision == SessionReview::Row::Decision::remove) removable.push_back(row.id);
  }
  ASSERT_FALSE(removable.empty());
  SessionReviewViewModel vm(*model, nullptr);
  vm.focusOnAppear();
  vm.select(QString::fromStdString(finished->id()));
  EXPECT_EQ(vm.choice().ticked, std::set<std::string>(removable.begin(), removable.end()));
  EXPECT_TRUE(vm.tidyEnabled());
  EXPECT_EQ(vm.chipText(), QStringLiteral("FINISHED"));
  // From here on this row must stay out of everything that is handed over.
  vm.toggle(QString::fromStdString(removable.front()));
  EXPECT_EQ(vm.choice().ticked.count(removable.front()), 0u);
  vm.tidy();
  std::set<std::string> handed;
  // tidy leaves its result as pending selections in the model; their items are gathered into one
  // set of ids.
  for (const auto& selection : model->clean().pendingSelections()) {
    for (const auto& item : selection.items) handed.insert(item.id);
  }
  for (const auto& id : handed) EXPECT_NE(id, removable.front());
  // With a single removable row nothing would still be ticked, so the change of sheets is checked
  // only for two or more.
  if (removable.size() > 1) {
    EXPECT_FALSE(model->sessions().showSessionReview());
    // The session sheet closes first; the clean sheet is expected after the test scheduler has
    // been moved on by 0.4.
    scheduler.advance(0.4);
    EXPECT_TRUE(model->clean().showCleanSheet());
  }
}

TEST_F(SessionSheetTest, CardsSayWhatEachSessionLeft) {
  SessionReviewViewModel vm(*model, nullptr);
  vm.focusOnAppear();
  ASSERT_EQ(vm.cardRows().size(), model->sessionsLookup().sessionReviews().size());
  // Exactly one card may be selected, and without a focus it has to be the first.
  int selected = 0;
  for (const auto& card : vm.cardRows()) selected += card.selected ? 1 : 0;
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(vm.cardRows().front().selected) << "nothing focused: the first review";
}

}  // namespace
}  // namespace quillbay::testing
