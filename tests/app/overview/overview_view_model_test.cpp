/*
 * Puts the model into the state a scan, a tick, a clean or a page change would leave behind, then
 * checks what the overview page's view model shows and which actions it takes. The fixture tests
 * change the model first and read the view afterwards, so they cover the signal path between the
 * two as well as the texts. The ledger strip is tested against the same model, bound to its disk
 * group. The last tests need no model: they feed tables of cases to pure helpers for hovering, AI
 * sizes and mnemonic text.
 */
#include "Quillbay/views/overview/overview_view_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>

#include "Quillbay/views/components/ledger_strip_rules.h"
#include "Quillbay/views/components/ledger_strip_view_model.h"
#include "Quillbay/views/mnemonic_text.h"
#include "Quillbay/views/view_text.h"
#include "tests/app/support/finding_builders.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay {
namespace {

using test::findingOf;
using test::recipeOf;

class OverviewViewModelTest : public testing::ModelFixture {
 protected:
  // The free space is set before start() so that the model begins with 400 GB free, the figure
  // behind the "Plenty of room." headline. The view comes last because it is built on the started
  // model.
  void SetUp() override {
    services.setFree(400'000'000'000);
    start();
    view = std::make_unique<OverviewViewModel>(*model);
  }

  // One safe finding (cache, 3 GB in two items) and one to review (1 GB).
  void giveFindings() {
    model->scan().setFindings(
        {findingOf(recipeOf("cache"), {2'000'000'000, 1'000'000'000}),
         findingOf(recipeOf("logs", RecipeCategory::files, Safety::review), {1'000'000'000})});
  }

  std::unique_ptr<OverviewViewModel> view;
};

TEST_F(OverviewViewModelTest, BeforeAnyScanTheRowOffersTheFirstScanAndTheTiles) {
  EXPECT_EQ(view->face(), OverviewViewModel::FirstScan);
  EXPECT_EQ(view->orbTitle(), "Scan");
  EXPECT_FALSE(view->hasResults());
  EXPECT_EQ(view->headline(), "Plenty of room.");
  EXPECT_EQ(view->featureTiles()->rowCount(), 3);
  // -1 means there is no progress to show; 0 could not say that, since it is a valid fraction.
  EXPECT_EQ(view->orbitProgress(), -1);
}

TEST_F(OverviewViewModelTest, FindingsBringTheRowsAndTheTidyButtonFollowsTheTicks) {
  // The spy is attached before the findings arrive, or it would miss their signal. One change may
  // notify more than once, so the test asks for at least one signal and not an exact count.
  QSignalSpy changed(view.get(), &OverviewViewModel::changed);
  giveFindings();
  EXPECT_GE(changed.count(), 1);
  EXPECT_TRUE(view->hasResults());
  EXPECT_EQ(view->face(), OverviewViewModel::Results);
  ASSERT_EQ(view->summaryRows()->rowCount(), 4);  // safe, review, build output, growth
  // The safe row adds up both items of the cache finding, 2 GB + 1 GB, whether or not they are
  // ticked.
  EXPECT_EQ(view->summaryRows()->rows()[0].bytes, 3'000'000'000);

  EXPECT_EQ(view->tidyText(), "");
  EXPECT_TRUE(view->letMeLookProminent());
  // Ticks work per item: "/cache/0" is the first item of the cache finding, so the button offers
  // its 2 GB and not the finding's 3 GB.
  model->review().toggleItem("/cache/0");
  EXPECT_EQ(view->tidyText(), "Tidy the safe ones · " + bytesText(2'000'000'000));
  EXPECT_FALSE(view->letMeLookProminent());
  // An item of the review finding is not safe: it adds nothing.
  model->review().toggleItem("/logs/0");
  EXPECT_EQ(view->tidyText(), "Tidy the safe ones · " + bytesText(2'000'000'000));
}

TEST_F(OverviewViewModelTest, RowsKeepTheirDelegatesWhileOnlyTheirFiguresChange) {
  giveFindings();
  // A model reset makes a view rebuild its delegates, while dataChanged lets it keep them. The two
  // spies tell which way each update took.
  QSignalSpy reset(view->summaryRows(), &QAbstractItemModel::modelReset);
  QSignalSpy data(view->summaryRows(), &QAbstractItemModel::dataChanged);
  model->scan().setScanPhase(Phase::running(0.2, "Looking for caches"));
  EXPECT_TRUE(view->summaryRows()->rows()[0].loading);
  model->scan().setScanPhase(Phase::done(services.now()));
  EXPECT_FALSE(view->summaryRows()->rows()[0].loading);
  EXPECT_EQ(reset.count(), 0);
  // The loading flag went on and then off, so there were at least two data changes, and neither
  // caused a reset.
  EXPECT_GE(data.count(), 2);
  // An AI finding adds the AI workspace row: the set of rows changed.
  model->scan().setFindings({findingOf(recipeOf("agent", RecipeCategory::ai), {5'000})});
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(view->summaryRows()->rows()[2].title, "AI workspace");
}

TEST_F(OverviewViewModelTest, RowActionsSetTheFilterBeforeThePage) {
  giveFindings();
  struct Case {
    int row;
    Page page;
    std::optional<Safety> filter;
  } cases[] = {
      {0, Page::cleanup, Safety::safe},
      {1, Page::cleanup, Safety::review},
      {2, Page::projects, std::nullopt},
      {3, Page::growth, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each round starts on the overview with no filter. Rows 0 and 1 both lead to the cleanup
    // page, so without going back the second of them would not change the page.
    model->navigation().setCleanupFilter(std::nullopt);
    model->navigation().setSection(Page::overview);
    std::optional<Safety> filterAtPageChange;
    // The filter is read inside the signal handler because the order matters: a page reading it on
    // arrival must find the new value. A check after activateRow() would pass with either order.
    auto connection = QObject::connect(&model->navigation(), &NavigationState::sectionChanged, [&] {
      filterAtPageChange = model->navigation().cleanupFilter();
    });
    view->activateRow(c.row);
    // The handler refers to a variable that ends with this round, so it must be disconnected
    // before the next round changes the page.
    QObject::disconnect(connection);
    EXPECT_EQ(model->navigation().section(), c.page) << c.row;
    EXPECT_EQ(filterAtPageChange, c.filter) << c.row;
  }
  view->activateRow(9);  // no such row: nothing happens
  EXPECT_EQ(model->navigation().section(), Page::growth);
}

TEST_F(OverviewViewModelTest, LetMeLookClearsTheFilterAndReturnsToTheLastTidyPage) {
  giveFindings();
  model->navigation().setCleanupFilter(Safety::review);
  // No tidy page has been visited yet, so the cleanup page is the fallback. The review filter set
  // above must be gone, or the page would open showing only part of the findings.
  view->letMeLook();
  EXPECT_EQ(model->navigation().section(), Page::cleanup);
  EXPECT_EQ(model->navigation().cleanupFilter(), std::nullopt);

  model->navigation().setSection(Page::apps);
  // Going back to the overview does not replace the remembered page: apps is still the last tidy
  // page.
  model->navigation().setSection(Page::overview);
  view->letMeLook();
  EXPECT_EQ(model->navigation().section(), Page::apps);
}

TEST_F(OverviewViewModelTest, StopAndTidyActOnlyWhileTheirButtonsShow) {
  giveFindings();
  view->tidy();  // nothing ticked: no clean sheet
  EXPECT_FALSE(model->clean().showCleanSheet());

  // A clean makes the model busy, but a clean cannot be stopped from the overview.
  model->clean().setCleanPhase(Phase::running(0.5, "Moving to the Trash"));
  EXPECT_EQ(view->face(), OverviewViewModel::Busy);
  // The orb shows the clean's own progress, 0.5 as 50%, although no scan is running.
  EXPECT_EQ(view->orbTitle(), "50%");
  EXPECT_FALSE(view->showsStop());
  view->stopScan();
  EXPECT_TRUE(model->clean().cleanPhase().isRunning());
  EXPECT_EQ(view->headline(), "Making room.");
}

TEST_F(OverviewViewModelTest, MetricsFollowThePageSize) {
  view->setPageWidth(900);
  view->setPageHeight(720);
  EXPECT_FALSE(view->compact());
  EXPECT_EQ(view->sphereSize(), 364);
  // At a height of 720 the layout is wide at 900 and compact at 879, so the switch lies somewhere
  // between these widths.
  view->setPageWidth(879);
  EXPECT_TRUE(view->compact());
}

// --- the access banner ---------------------------------------------------------------

TEST_F(OverviewViewModelTest, AccessBannerShowsOnlyWithoutAccess) {
  EXPECT_FALSE(view->showsAccessBanner());
  // The view is not rebuilt here; the same object has to pick up the lost access.
  launchWith({"--no-fda"});
  EXPECT_TRUE(view->showsAccessBanner());
}

// --- the ledger strip ----------------------------------------------------------------

TEST_F(OverviewViewModelTest, LedgerStripFollowsTheDiskGroupAndThePointer) {
  // The ledger is not there as soon as the model starts, so the test waits for it; without one the
  // strip has no parts to check.
  ASSERT_TRUE(testing::waitFor([&] { return model->disk().ledger().has_value(); }));
  LedgerStripViewModel strip;
  strip.setDisk(&model->disk());
  strip.setStripWidth(600);
  ASSERT_TRUE(strip.hasLedger());
  const int parts = strip.parts()->rowCount();
  ASSERT_GE(parts, 1);
  const QString kind =
      strip.parts()
          ->data(strip.parts()->index(0), static_cast<int>(LedgerPartList::Role::kind))
          .toString();
  const QString title =
      strip.parts()
          ->data(strip.parts()->index(0), static_cast<int>(LedgerPartList::Role::title))
          .toString();

  EXPECT_TRUE(strip.forecastLine().startsWith("Quillbay keeps a free-space timeline"));
  strip.hoverPart(kind, true);
  EXPECT_TRUE(strip.forecastLine().startsWith(title + " · "));
  strip.setHoverFree(true);  // the free text wins over a hovered part
  EXPECT_TRUE(strip.forecastLine().endsWith(" free right now."));
  strip.setHoverFree(false);
  strip.hoverPart(kind, false);
  EXPECT_EQ(strip.hoveredKind(), "");
  // A name that matches no kind is ignored and does not become the hovered kind.
  strip.hoverPart("no such kind", true);
  EXPECT_EQ(strip.hoveredKind(), "");

  // The free part, the segments and a gap of 3 for each part must fill the strip exactly. With
  // four parts, for example, the gaps take 12 and leave 588 of the 600.
  double sum = strip.freeWidth() + 3.0 * parts;
  for (int i = 0; i < parts; ++i) {
    sum += strip.parts()
               ->data(strip.parts()->index(i), static_cast<int>(LedgerPartList::Role::segmentWidth))
               .toDouble();
  }
  EXPECT_NEAR(sum, 600, 1e-6);
}

// --- pure helpers --------------------------------------------------------------------

TEST(LedgerHover, LeavingClearsOnlyTheKindStillHovered) {
  using K = DiskLedger::Kind;
  // Entering a part takes over at once, but leaving counts only for the part that is still
  // current. Moving from home to apps may deliver apps' enter first; home's late leave must then
  // not clear apps.
  struct Case {
    std::optional<K> current;
    K kind;
    bool inside;
    std::optional<K> after;
  } cases[] = {
      {std::nullopt, K::home, true, K::home},  {K::home, K::apps, true, K::apps},
      {K::apps, K::home, false, K::apps},  // home's leave after apps' enter
      {K::apps, K::apps, false, std::nullopt}, {std::nullopt, K::apps, false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ledgerHover(c.current, c.kind, c.inside), c.after);
}

TEST(SummaryAIBytes, AllAIFindingsAndTheSafeOnes) {
  std::vector<Finding> findings = {
      findingOf(recipeOf("a", RecipeCategory::ai), {100, 50}),
      findingOf(recipeOf("b", RecipeCategory::ai, Safety::review), {1'000}),
      findingOf(recipeOf("c", RecipeCategory::developer), {7}),
  };
  // 100 + 50 + 1,000 from the two AI findings; the developer finding's 7 bytes count in neither
  // sum. The safe sum drops the review finding and keeps 150.
  EXPECT_EQ(aiBytes(findings), 1'150);
  EXPECT_EQ(safeAIBytes(findings), 150);
  EXPECT_EQ(aiBytes({}), 0);
}

TEST(MnemonicText, UnderlinesTheMarkedLetterOnlyWhenShown) {
  // The mark itself disappears whether or not the underline is shown. A doubled mark, or one at
  // the end with no letter after it, stands for a plain ampersand. The result is rich text, so
  // ampersands and angle brackets from the source must come out escaped.
  struct Case {
    QString text;
    bool shown;
    QString rich;
  } cases[] = {
      {"&File", false, "File"},
      {"&File", true, "<u>F</u>ile"},
      {"S&ettings…", true, "S<u>e</u>ttings…"},
      {"Tom && Jerry", true, "Tom &amp; Jerry"},
      {"<b>&x", true, "&lt;b&gt;<u>x</u>"},
      {"a&b&c", true, "a<u>b</u>c"},  // only the first mark counts
      {"end&", true, "end&amp;"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mnemonicRichText(c.text, c.shown), c.rich) << c.text.toStdString();
}

}  // namespace
}  // namespace quillbay
