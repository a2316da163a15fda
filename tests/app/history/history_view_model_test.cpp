// The history page's view model in demo mode: the page shows the demo Trash entries with their
// total, a put-back drops the row at once and logs the demo notice, and the subtitle and
// empty state follow the model's lists.
#include "Quillbay/views/history/history_view_model.h"

#include "Quillbay/model/activity_log.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

class HistoryViewModelTest : public ModelFixture {};

TEST_F(HistoryViewModelTest, DemoTrashRowsTotalAndPutBack) {
  startDemo();
  HistoryViewModel view(*model);
  view.appeared();
  ASSERT_TRUE(waitFor([&] { return !view.trash().empty(); }));
  ASSERT_EQ(view.trash().size(), 2u);
  EXPECT_EQ(view.trash()[0].label, "Figma-0.11.4.AppImage");
  EXPECT_EQ(view.trash()[0].size, "405 MB");
  EXPECT_EQ(view.trash()[1].label, "Portfolio (1).pdf");
  EXPECT_EQ(view.trash()[1].size, "310 MB");
  EXPECT_EQ(view.trashHeader(), "715 MB \u00b7 freed for good when you empty the Trash");
  EXPECT_TRUE(view.showTrash());
  EXPECT_FALSE(view.empty());
  EXPECT_EQ(view.face(), HistoryViewModel::Entries);

  view.putBack(view.trash()[0].id);
  ASSERT_EQ(view.trash().size(), 1u);
  EXPECT_EQ(view.trash()[0].label, "Portfolio (1).pdf");
  EXPECT_EQ(view.trashHeader(), "310 MB \u00b7 freed for good when you empty the Trash");
  EXPECT_EQ(view.activity().front().text,
            "Demo mode \u2014 Put back Figma-0.11.4.AppImage (nothing on disk changed)");
}

TEST_F(HistoryViewModelTest, EmptyUntilAnyListHasAnElement) {
  start();
  HistoryViewModel view(*model);
  const bool startsEmpty = model->log()->entries().empty() && model->clean().reports().empty();
  EXPECT_EQ(view.empty(), startsEmpty);
  model->log()->add(ActivityEntry::Kind::info, "Scan started");
  EXPECT_FALSE(view.empty());
  EXPECT_EQ(view.face(), HistoryViewModel::Entries);
  EXPECT_EQ(view.subtitle(),
            "Nothing cleaned yet \u2014 every scan, clean and move to the Trash shows up here");
  ASSERT_FALSE(view.activity().empty());
  EXPECT_EQ(view.activity().front().text, "Scan started");
  EXPECT_EQ(view.activity().front().symbol, "info.circle");
}

}  // namespace
}  // namespace quillbay::testing
