// The protection page's adapter over a started model: which face it shows, the headline
// and lists it hands the page, the startup card's show-all, and the move-to-Trash
// confirmation.
#include "Quillbay/views/protection/protection_view_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/protection/demo_data.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

// Gives the item a path and makes it removable unless told otherwise, so a test that expects a
// button to be absent has to take the cause away itself. The title differs from the id, which lets
// the confirmation test tell which of the two is displayed.
SecurityFinding finding(std::string id, Risk risk, SecurityFinding::Kind kind,
                        bool removable = true) {
  SecurityFinding f;
  f.id = id;
  f.kind = kind;
  f.title = "Item " + id;
  f.subtitle = "User agent";
  f.risk = risk;
  f.path = "/home/me/.config/autostart/" + id + ".desktop";
  f.removable = removable;
  return f;
}

// Passing nullopt as usage makes a row for an item that is not running.
StartupImpact::Row startupRow(std::string label, std::optional<StartupImpact::Usage> usage) {
  StartupItem item;
  item.plist = "/etc/xdg/autostart/" + label + ".desktop";
  item.label = label;
  item.program = "/usr/bin/" + label;
  item.domain = "System agent";
  return {item, usage};
}

// Reads a cell by role name, as a QML delegate would. The role numbers are looked up in reverse
// from roleNames(), so tests do not depend on their values. QHash::key returns 0 for a name that
// is not there, so a misspelt role reads another role and does not raise an error.
QString role(RecordListModel* list, int row, const char* name) {
  const auto roles = list->roleNames();
  return list->data(list->index(row), roles.key(name)).toString();
}

// Lets tests write phases, findings and rows straight into the model's state, in place of running
// a real check. The tests that use it call start() first.
class ProtectionViewModelTest : public ModelFixture {
 protected:
  ProtectionState& protection() { return model->protection(); }
};

TEST_F(ProtectionViewModelTest, BeforeAnyCheckTheIntroShows) {
  // Uses its own AppModel, not the one from the fixture, to cover a view model built before
  // anything has started.
  AppModel unstarted;
  ProtectionViewModel viewModel(unstarted);
  EXPECT_EQ(viewModel.face(), ProtectionViewModel::Face::Intro);
  EXPECT_EQ(viewModel.headlineTitle(), "Nothing suspicious found.");
  EXPECT_EQ(viewModel.flaggedList()->count(), 0);
}

TEST_F(ProtectionViewModelTest, StateFollowsThePhaseUntilFindingsArrive) {
  start();
  // Built once and never refreshed by hand; the changes below are made to the state, and the view
  // model must pick them up.
  ProtectionViewModel viewModel(*model);
  EXPECT_EQ(viewModel.face(), ProtectionViewModel::Face::Intro);
  protection().setProtectionPhase(Phase::running(std::nullopt, "Checking"));
  EXPECT_EQ(viewModel.face(), ProtectionViewModel::Face::Checking);
  EXPECT_TRUE(viewModel.checking());
  EXPECT_EQ(viewModel.subtitle(), "Read-only — nothing changes unless you choose");
  // Health alone keeps the intro: only findings and posture checks make a report.
  protection().setProtectionPhase(Phase::done(services.now()));
  protection().setHealth(HealthReport{});
  EXPECT_EQ(viewModel.face(), ProtectionViewModel::Face::Intro);
  protection().setSecurity({finding("a", Risk::low, SecurityFinding::Kind::app)});
  EXPECT_EQ(viewModel.face(), ProtectionViewModel::Face::Report);
  // Only the two ends are compared because the middle tells how long ago the check finished.
  EXPECT_TRUE(viewModel.subtitle().startsWith("Checked "));
  EXPECT_TRUE(viewModel.subtitle().endsWith(" · read-only, nothing changed"));
  // A new check over an existing report keeps the report.
  protection().setProtectionPhase(Phase::running(std::nullopt, "Checking"));
  EXPECT_EQ(viewModel.face(), ProtectionViewModel::Face::Report);
}

TEST_F(ProtectionViewModelTest, FindingsSplitIntoWorthALookAndEverythingElse) {
  start();
  ProtectionViewModel viewModel(*model);
  // Flagged and other findings alternate here, so the index checks below also prove that both
  // lists keep the incoming order.
  protection().setSecurity({finding("high", Risk::high, SecurityFinding::Kind::startup),
                            finding("info", Risk::info, SecurityFinding::Kind::profile),
                            finding("medium", Risk::medium, SecurityFinding::Kind::extensionItem),
                            finding("low", Risk::low, SecurityFinding::Kind::app)});
  EXPECT_EQ(viewModel.headlineTitle(), "2 things worth a look.");
  EXPECT_FALSE(viewModel.happyFox());
  EXPECT_EQ(viewModel.everythingElseTitle(), "Everything else · 2");
  ASSERT_EQ(viewModel.flaggedList()->count(), 2);
  EXPECT_EQ(role(viewModel.flaggedList(), 0, "findingId"), "high");
  EXPECT_EQ(role(viewModel.flaggedList(), 1, "findingId"), "medium");
  EXPECT_EQ(role(viewModel.flaggedList(), 0, "badgeText"), "SUSPICIOUS");
  ASSERT_EQ(viewModel.othersList()->count(), 2);
  EXPECT_EQ(role(viewModel.othersList(), 0, "findingId"), "info");
  EXPECT_EQ(role(viewModel.othersList(), 1, "findingId"), "low");

  // Setting findings replaces the earlier ones instead of adding to them: the count drops from 2
  // to 1 and the other list becomes empty.
  protection().setSecurity({finding("one", Risk::medium, SecurityFinding::Kind::app)});
  EXPECT_EQ(viewModel.headlineTitle(), "1 thing worth a look.");
  EXPECT_EQ(viewModel.everythingElseTitle(), "Everything else · 0");
}

TEST_F(ProtectionViewModelTest, RowsCarryTheirButtons) {
  start();
  ProtectionViewModel viewModel(*model);
  // Loses its path and never had a settings link. It is still removable, so the missing Trash
  // button can only come from its info risk.
  SecurityFinding bare = finding("bare", Risk::info, SecurityFinding::Kind::posture);
  bare.path.reset();
  SecurityFinding linked = finding("linked", Risk::low, SecurityFinding::Kind::app);
  linked.settingsURL = "x-apple.systempreferences:com.apple.preference.security";
  protection().setSecurity({bare, linked});
  // Info and low both land in the other list, so bare is row 0 and linked is row 1.
  auto* rows = viewModel.othersList();
  const auto roles = rows->roleNames();
  auto flag = [&](int row, const char* name) {
    return rows->data(rows->index(row), roles.key(name)).toBool();
  };
  EXPECT_FALSE(flag(0, "showsReveal"));
  EXPECT_FALSE(flag(0, "showsSettings"));
  EXPECT_FALSE(flag(0, "showsTrash")) << "info is never trashed";
  EXPECT_TRUE(flag(1, "showsReveal"));
  EXPECT_TRUE(flag(1, "showsSettings"));
  EXPECT_TRUE(flag(1, "showsTrash"));
  // The link stays as data; opening it does nothing here.
  viewModel.openSettings(role(rows, 1, "settingsUrl"));
}

TEST_F(ProtectionViewModelTest, ConfirmationAsksThenHandsTheFindingOver) {
  start();
  ProtectionViewModel viewModel(*model);
  std::vector<std::string> trashed;
  // Records ids instead of moving anything, which shows exactly when a finding is handed over.
  viewModel.trashAction = [&](const SecurityFinding& f) { trashed.push_back(f.id); };
  protection().setSecurity({finding("agent", Risk::high, SecurityFinding::Kind::startup),
                            finding("ext", Risk::medium, SecurityFinding::Kind::extensionItem)});

  // An id that matches no finding must not open a confirmation.
  viewModel.askToTrash("unknown");
  EXPECT_FALSE(viewModel.confirming());

  viewModel.askToTrash("agent");
  ASSERT_TRUE(viewModel.confirming());
  EXPECT_EQ(viewModel.confirmTitle(), "Move “Item agent” to the Trash?");
  EXPECT_EQ(viewModel.confirmMessage(),
            "It stops launching with your computer. You can put it back from the Trash and "
            "restart.");
  // Cancelling closes the question without calling the action, so nothing has been recorded yet.
  viewModel.cancelTrash();
  EXPECT_FALSE(viewModel.confirming());
  EXPECT_TRUE(trashed.empty());

  // Asking again after a cancel works from the new finding: ext is not a startup item, so the
  // launch sentence is gone. Confirming closes the question and passes on ext alone, with no trace
  // of the cancelled agent.
  viewModel.askToTrash("ext");
  EXPECT_EQ(viewModel.confirmMessage(), "You can put it back from the Trash.");
  viewModel.confirmTrash();
  EXPECT_FALSE(viewModel.confirming());
  EXPECT_EQ(trashed, std::vector<std::string>{"ext"});

  // A finding that leaves the list stops waiting.
  viewModel.askToTrash("agent");
  // The recording action did not remove anything, so agent was still listed and could be asked
  // about. Emptying the list must then withdraw the question, or it would refer to a finding that
  // no longer exists.
  protection().setSecurity({});
  EXPECT_FALSE(viewModel.confirming());
}

TEST_F(ProtectionViewModelTest, StartupCardListsSixUntilAllAreAskedFor) {
  start();
  ProtectionViewModel viewModel(*model);
  std::vector<StartupImpact::Row> rows;
  // Six is the largest number that fits without a button.
  for (int i = 0; i < 6; ++i) rows.push_back(startupRow("item" + std::to_string(i), std::nullopt));
  protection().setStartupRows(rows);
  EXPECT_EQ(viewModel.startupList()->count(), 6);
  EXPECT_FALSE(viewModel.showsShowAll());

  // The only row with usage is placed last, beyond the six shown. The summary still counts it, so
  // it is worked out from all rows and not just the visible ones.
  rows.push_back(startupRow("seventh", StartupImpact::Usage{1, 96'000'000, 90}));
  protection().setStartupRows(rows);
  EXPECT_EQ(viewModel.startupList()->count(), 6);
  EXPECT_TRUE(viewModel.showsShowAll());
  EXPECT_EQ(viewModel.showAllTitle(), "Show all 7");
  EXPECT_EQ(viewModel.startupSummary(), "1 running · 96 MB memory");
  // Expanding lengthens the list itself, so row 6 can be read only after this call.
  viewModel.setShowAllStartup(true);
  EXPECT_EQ(viewModel.startupList()->count(), 7);
  EXPECT_EQ(viewModel.showAllTitle(), "Show fewer");
  EXPECT_EQ(role(viewModel.startupList(), 6, "usage"), "96 MB · 1 min CPU");
  EXPECT_EQ(role(viewModel.startupList(), 0, "usage"), "Not running");
}

TEST_F(ProtectionViewModelTest, DemoCheckFillsEveryCard) {
  // The launch arguments have to be set before start() for the model to come up in demo mode.
  launchWith({"--demo"});
  start();
  ProtectionViewModel viewModel(*model);
  viewModel.check();
  // The check finishes later, not inside the call: checking is true at once, and the wait is
  // needed before results are read. Giving up there stops the test, since the counts below would
  // mean nothing.
  EXPECT_TRUE(viewModel.checking());
  ASSERT_TRUE(waitFor([&] { return !viewModel.checking(); }));
  ASSERT_EQ(viewModel.face(), ProtectionViewModel::Face::Report);
  EXPECT_EQ(viewModel.postureList()->count(), static_cast<int>(DemoData::posture().size()));
  EXPECT_TRUE(viewModel.hasHealth());
  // A lower bound, because a battery adds a fourth tile to the three that are there without one.
  EXPECT_GE(viewModel.healthTileList()->count(), 3);
  EXPECT_EQ(viewModel.startupCount(), static_cast<int>(DemoData::startupItems().size()));
  // The sum matches the demo total, so the split neither drops nor repeats a finding, without
  // fixing how many are flagged.
  EXPECT_EQ(viewModel.flaggedList()->count() + viewModel.othersList()->count(),
            static_cast<int>(DemoData::securityFindings().size()));
}

}  // namespace
}  // namespace quillbay::testing
