/*
 * Feeds a free-space history through DiskState into the chart, then checks the change signal, the
 * texts and the drawing. The chart is painted into an off-screen image and the line is found by
 * counting pixels of its colour, so no reference picture is needed.
 */
#include "Quillbay/views/components/free_space_chart.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <chrono>

#include "Quillbay/theme/palette.h"

namespace quillbay {
namespace {

using std::chrono::hours;

// Takes fractions: the count is turned into hours as a double and cast to the clock's own ticks,
// so 1.5 becomes 36 hours.
Date daysAgo(double days) {
  const auto now = std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
  return now - std::chrono::duration_cast<Date::duration>(hours(1) * (days * 24));
}

QImage paint(FreeSpaceChart& chart) {
  chart.setSize(QSizeF(600, 130));
  QImage image(600, 130, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  chart.paint(&painter);
  // The painter must let go of the image before it is saved or returned.
  painter.end();
  if (qEnvironmentVariableIsSet("QUILLBAY_CHART_PNG")) image.save(qgetenv("QUILLBAY_CHART_PNG"));
  return image;
}

// Pixels near the accent's mint: the line.
int linePixels(const QImage& image) {
  int count = 0;
  const QColor mint = Theme::gradientStart();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.green() - mint.green()) < 40 && c.green() > 150 && c.red() < 200) ++count;
    }
  }
  return count;
}

TEST(FreeSpaceChart, FollowsTheTimelineAndNamesItsSpan) {
  DiskState disk;
  FreeSpaceChart chart;
  QSignalSpy changed(&chart, &FreeSpaceChart::historyChanged);
  chart.setDisk(&disk);
  EXPECT_EQ(chart.spanText(), "last 0 days");
  EXPECT_EQ(linePixels(paint(chart)), 0);  // no points, no marks

  disk.setFreeHistory({{daysAgo(1.5), 171'300'000'000, 500'000'000'000},
                       {daysAgo(1), 150'000'000'000, 500'000'000'000},
                       {daysAgo(0.2), 162'000'000'000, 500'000'000'000}});
  // One signal is expected for attaching the disk and one for the new history; more are tolerated.
  EXPECT_GE(changed.count(), 2);
  EXPECT_EQ(chart.pointCount(), 3);
  // The oldest point is 1.5 days old, which rounds up to 2.
  EXPECT_EQ(chart.spanText(), "last 2 days");
  EXPECT_GT(linePixels(paint(chart)), 100);
}

}  // namespace
}  // namespace quillbay
