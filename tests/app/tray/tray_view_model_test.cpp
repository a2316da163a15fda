// The tray panel's view model over a started model: its rows, activity and tidy title follow
// the model.
#include "Quillbay/views/tray/tray_view_model.h"

#include "core/vocabulary/byte_format.h"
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
  model.scanRun().startScan();
  EXPECT_TRUE(panel.busy());
  EXPECT_FALSE(panel.foxEyesClosed()) << "eyes open while a scan runs";
}

// The last cleanup reads what the clean cleared, never the free-space change measured around
// it: other programs write meanwhile, and a put back lowers what was cleared.
TEST_F(ModelFixture, PanelLastCleanupReadsWhatWasClearedNeverANegativeFigure) {
  auto& model = start();
  TrayViewModel panel(model, nullptr);
  CleanReport report;
  report.date = services.now();
  report.estimated = 12'288;
  report.verified = -5'100'000;
  model.clean().setLastReport(report);
  QStringList texts;
  for (int row = 0; row < panel.rows()->rowCount(); ++row) {
    const QModelIndex at = panel.rows()->index(row);
    texts << panel.rows()->data(at, panel.rows()->roleNames().key("text")).toString();
  }
  const QString expected = QStringLiteral("Last cleanup ");
  auto line = std::find_if(texts.begin(), texts.end(),
                           [&](const QString& text) { return text.startsWith(expected); });
  ASSERT_NE(line, texts.end()) << texts.join("|").toStdString();
  EXPECT_TRUE(line->endsWith(QString::fromStdString(" · " + ByteFormat::string(12'288) + " cleared")))
      << line->toStdString();
  EXPECT_FALSE(line->contains(QChar(0x2212)) || line->contains('-')) << line->toStdString();
}

}  // namespace
}  // namespace quillbay::testing
