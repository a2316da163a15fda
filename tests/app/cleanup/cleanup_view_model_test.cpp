/*
 * Checks that the cleanup page's view model and the tidy bar follow the application model they are
 * built on. Each test starts the model, puts findings, phases, filters or ticks into its parts,
 * and reads the result back through a view that stays alive across the changes. Choices made on
 * the view travel the other way: chooseFilter writes to the model's navigation, and the tidy bar
 * changes ticks and opens the clean sheet.
 */
#include "Quillbay/views/cleanup/cleanup_view_model.h"

#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QSignalSpy>

#include "Quillbay/views/components/tidy_bar_view_model.h"
#include "tests/app/support/finding_builders.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay {
namespace {

class CleanupViewModelTest : public testing::ModelFixture {
 protected:
  // Puts the findings straight into the model without running a scan, so the scan phase stays
  // under the test's control. The tests call it after start().
  void fill() { model->scan().setFindings(test::cleanupPageFindings()); }

  // Writes each row as "Kind:text": findings and unmeasured rows give their id, captions their
  // title. One string list then checks kind, identity and order together.
  static std::vector<std::string> lines(const CleanupViewModel& view) {
    std::vector<std::string> out;
    using K = CleanupPage::RowKind;
    // Qt's meta-object data supplies the enum's key names, so the kind must stay registered with
    // Qt.
    const QMetaEnum kinds = QMetaEnum::fromType<K>();
    for (const auto& row : view.rows()) {
      out.push_back(std::string(kinds.valueToKey(static_cast<int>(row.kind))) + ":" +
                    (row.kind == K::Finding || row.kind == K::NotMeasured
                         ? row.findingId.toStdString()
                         : row.title.toStdString()));
    }
    return out;
  }
};

TEST_F(CleanupViewModelTest, RowsFollowTheFilterWithSectionsLargestFirstAndUnmeasuredLast) {
  start();
  fill();
  CleanupViewModel view(*model);
  struct Case {
    std::optional<Safety> filter;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {std::nullopt,
       {"Section:AI & agents", "Finding:agent", "Section:Developer", "Finding:big", "Finding:small",
        "Section:App leftovers & caches", "Finding:held", "Section:Files & Trash", "Finding:check",
        "NotMeasuredTitle:Not measured", "NotMeasured:gone"}},
      {Safety::safe,
       {"Section:AI & agents", "Finding:agent", "Section:Developer", "Finding:big", "Finding:small",
        "Section:App leftovers & caches", "Finding:held"}},
      {Safety::review,
       {"Section:Files & Trash", "Finding:check", "NotMeasuredTitle:Not measured",
        "NotMeasured:gone"}},
  };
  // The same view serves all three filters, so the rows prove that it follows a later change in
  // navigation and not just the state it was built from.
  for (const auto& c : cases) {
    model->navigation().setCleanupFilter(c.filter);
    EXPECT_EQ(lines(view), c.rows);
  }
  // The loop ends on the review filter, whose last row is the unmeasured finding with its reason.
  EXPECT_EQ(view.rows().back().reason, "Could not read the folder");

  // Blocks stand 26 apart; a caption's first row 10 below it, rows 8 apart.
  model->navigation().setCleanupFilter(std::nullopt);
  std::vector<int> gaps;
  for (const auto& row : view.rows()) gaps.push_back(row.gap);
  // The eleven rows match the unfiltered case above: "big" and "small" stand under one caption and
  // get 10 and 8, and the unmeasured finding gets 6 below its title.
  EXPECT_EQ(gaps, (std::vector<int>{26, 10, 26, 10, 8, 26, 10, 26, 10, 26, 6}));
}

TEST_F(CleanupViewModelTest, PageStateAndRescanFollowTheScanPhase) {
  start();
  CleanupViewModel view(*model);
  QSignalSpy changed(&view, &CleanupViewModel::changed);
  EXPECT_EQ(view.face(), CleanupViewModel::Face::FirstRun);
  EXPECT_FALSE(view.hasFindings());
  // The twelve macOS-only recipes of the 41 are no places here.
  EXPECT_TRUE(view.firstRunMessage().startsWith("Quillbay checks 29 places"));

  // The scan gives no fraction, so the progress reads 0 while the label still comes from the
  // phase.
  model->scan().setScanPhase(Phase::running(std::nullopt, "Looking for caches"));
  EXPECT_EQ(view.face(), CleanupViewModel::Face::Progress);
  EXPECT_EQ(view.progressValue(), 0);
  EXPECT_EQ(view.progressLabel(), "Looking for caches");
  EXPECT_TRUE(view.scanning());
  EXPECT_EQ(view.subtitle(), "Sizes are real disk usage, not file lengths");

  fill();
  EXPECT_EQ(view.face(),
            CleanupViewModel::Face::List);  // the old findings stay while a rescan runs
  EXPECT_TRUE(view.hasFindings());
  model->scan().setScanPhase(Phase::done(services.now()));
  EXPECT_FALSE(view.scanning());
  EXPECT_TRUE(view.subtitle().startsWith("Measured "));
  // Starting the scan, receiving findings and finishing should each announce a change; a lower
  // bound leaves room for additional signals.
  EXPECT_GE(changed.count(), 3);
}

TEST_F(CleanupViewModelTest, AFilterChoiceBecomesTheModelsFilter) {
  start();
  fill();
  CleanupViewModel view(*model);
  // Asks the view for its filters on every call, so each check sees the current choice.
  const auto chosen = [&] {
    std::vector<bool> out;
    for (const auto& choice : view.filters()) out.push_back(choice.chosen);
    return out;
  };
  EXPECT_EQ(chosen(), (std::vector<bool>{true, false, false}));
  // The index is the position in the list of choices: 0 is all, 1 safe, 2 check first.
  view.chooseFilter(2);
  EXPECT_EQ(model->navigation().cleanupFilter(), Safety::review);
  EXPECT_EQ(chosen(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(view.rows().front().title, "Files & Trash");
  view.chooseFilter(3);  // no such choice: nothing changes
  EXPECT_EQ(model->navigation().cleanupFilter(), Safety::review);
  view.chooseFilter(0);
  EXPECT_EQ(model->navigation().cleanupFilter(), std::nullopt);
  EXPECT_EQ(chosen(), (std::vector<bool>{true, false, false}));
}

TEST_F(CleanupViewModelTest, TidyBarCountsActionableTicksAndSelectsSafeOnly) {
  start();
  fill();
  TidyBarViewModel bar(*model);
  EXPECT_EQ(bar.selectedBytes(), 0);
  EXPECT_EQ(bar.groupsText(), "selected in 0 groups");
  EXPECT_FALSE(bar.reviewEnabled());

  model->review().toggleItem("/check/0");
  model->review().toggleItem("/held/0");  // blocked: counts nowhere
  // Only the 40 bytes of "check" count; the blocked finding adds neither bytes nor a group.
  EXPECT_EQ(bar.selectedBytes(), 40);
  EXPECT_EQ(bar.groupsText(), "selected in 1 group");
  EXPECT_TRUE(bar.reviewEnabled());

  // This replaces the ticks and doesn't add to them: "/check/0" is gone afterwards. "held" passes
  // the safe filter but is blocked, so it gets no tick either.
  bar.selectSafeOnly();
  EXPECT_EQ(model->clean().tickedIds(),
            (std::set<std::string>{"/agent/0", "/agent/1", "/big/0", "/small/0"}));
  EXPECT_EQ(bar.selectedBytes(), 1215);
  // Four ticked items make three groups, because two of them belong to "agent".
  EXPECT_EQ(bar.groupsText(), "selected in 3 groups");

  model->clean().setCleanPhase(Phase::running(0.5, "Cleaning"));
  EXPECT_FALSE(bar.reviewEnabled());
  bar.reviewTidy();  // disabled: nothing happens
  EXPECT_FALSE(model->clean().showCleanSheet());
  model->clean().setCleanPhase(Phase::idle());
  bar.reviewTidy();
  EXPECT_TRUE(model->clean().showCleanSheet());
  // One selection for each finding, not for each item: three for the four ticks.
  EXPECT_EQ(model->clean().pendingSelections().size(), 3u);
}

}  // namespace
}  // namespace quillbay
