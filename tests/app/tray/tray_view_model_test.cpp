// The tray panel's view model over a started model: its rows, activity and tidy title follow
// the model.
#include "Quillbay/views/tray/tray_view_model.h"

#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

TEST_F(ModelFixture, PanelAdapterRowsActivityAndTidyTitle) {
  auto& model = start();
  model.scan().setFindings({});
  TrayViewModel panel(model, nullptr);
  EXPECT_EQ(panel.tidyTitle(), "Scan & tidy safe items");
  EXPECT_FALSE(panel.busy());
  for (int i = 0; i < 7; ++i) model.log()->add(ActivityEntry::Kind::info, "line");
  EXPECT_EQ(panel.activityCount(), 5) << "the five newest";
  model.disk().setVolume(std::nullopt);
  EXPECT_FALSE(panel.hasVolume());
  EXPECT_EQ(panel.totalLine(), "");
  model.disk().setVolume(
      VolumeStatus::fromValues(500'000'000'000, 200'000'000'000, 200'000'000'000, Date{}));
  EXPECT_TRUE(panel.hasVolume());
  EXPECT_EQ(panel.totalLine(), "free of 500 GB");
  model.startScan();
  EXPECT_TRUE(panel.busy());
  EXPECT_FALSE(panel.foxEyesClosed()) << "eyes open while a scan runs";
}

}  // namespace
}  // namespace quillbay::testing
