/*
 * Draws a disk's free-space history and words the time it spans. A new disk or a history change
 * goes through historyUpdated, which tells QML and schedules a repaint; paint then reads the
 * history afresh, so no copy of the points is kept here. Painting first fixes the vertical scale,
 * because grid, labels and curve all map through it, then draws the dates, the filled area and, on
 * top, the line.
 */
#include "Quillbay/views/components/free_space_chart.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "Quillbay/theme/palette.h"
#include "Quillbay/views/components/free_space_card_rules.h"
#include "Quillbay/views/date_text.h"

namespace quillbay {
namespace {

constexpr double kAxisWidth = 50;   // the value labels at the trailing edge
constexpr double kDateHeight = 18;  // the date labels under the plot
// The count given to niceTicks. The scale starts at 0 and the step is at least a third of the
// range, so no more than four marks result.
constexpr int kValueMarks = 4;

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// In the user's locale, as every date the pages show.
QString dateLabel(double seconds, bool withTime) {
  const QDateTime time = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000));
  const QString day = monthDayText(time.date());
  return withTime ? day + QStringLiteral(" ") + timeText(time.time()) : day;
}

}  // namespace

FreeSpaceChart::FreeSpaceChart(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void FreeSpaceChart::setDisk(DiskState* disk) {
  if (disk_ == disk) return;
  // Without this, the previous disk would go on triggering updates here after the switch.
  if (disk_) disk_->disconnect(this);
  disk_ = disk;
  if (disk_) {
    connect(disk_, &DiskState::freeHistoryChanged, this, &FreeSpaceChart::historyUpdated);
  }
  emit diskChanged();
  historyUpdated();
}

void FreeSpaceChart::historyUpdated() {
  emit historyChanged();
  update();
}

int FreeSpaceChart::pointCount() const {
  return disk_ ? static_cast<int>(disk_->freeHistory().size()) : 0;
}

QString FreeSpaceChart::spanText() const {
  std::optional<Date> oldest;
  // Takes the first entry as the oldest, so the history has to be ordered by date; paint relies on
  // the same order for its span.
  if (disk_ && !disk_->freeHistory().empty()) oldest = disk_->freeHistory().front().date;
  const Date now = std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
  return daySpanText(daySpan(oldest, now));
}

void FreeSpaceChart::paint(QPainter* painter) {
  // 8 above, so the top mark's label is not cut off.
  const QRectF plot(0, 8, std::max(0.0, width() - kAxisWidth),
                    std::max(0.0, height() - 8 - kDateHeight));
  if (plot.width() < 10 || plot.height() < 10) return;
  // Stands in for the history while no disk is set, so the code below needs no null checks.
  static const std::vector<FreePoint> none;
  const auto& points = disk_ ? disk_->freeHistory() : none;

  // The vertical scale starts at 0, as an area's baseline does, and ends at a nice mark.
  double top = 0;
  for (const FreePoint& point : points) top = std::max(top, freeGigabytes(point.free));
  // At least 0 to 3 GB, so the marks step by whole gigabytes like their labels.
  std::vector<double> marks = niceTicks(0, std::max(top, 3.0), kValueMarks);
  // Two different marks are needed: yOf divides by high - low, which would otherwise be 0.
  if (marks.size() < 2) marks = {0, 1};
  const double low = marks.front();
  const double high = marks.back();
  // Maps gigabytes to a pixel height, with y growing downward: on a scale of 0 to 600, a reading
  // of 150 lies a quarter of the plot above its bottom.
  auto yOf = [&](double gigabytes) {
    return plot.bottom() - (gigabytes - low) / (high - low) * plot.height();
  };

  QFont font = painter->font();
  font.setPixelSize(11);
  painter->setFont(font);
  const QColor labelColor = withAlpha(Theme::paper(), 0.55);
  for (double mark : marks) {
    const double y = yOf(mark);
    painter->setPen(QPen(Theme::hairline(), 1));
    painter->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter->setPen(labelColor);
    // The box is 16 high and centred on the grid line, so the label of the top mark, at y 8,
    // starts exactly at the item's upper edge.
    painter->drawText(QRectF(plot.right() + 6, y - 8, kAxisWidth - 6, 16),
                      Qt::AlignLeft | Qt::AlignVCenter, freeAxisLabel(mark));
  }
  // The grid and its labels are already drawn, so an empty history still shows a scale.
  if (points.empty()) return;

  const double first = secondsSince1970(points.front().date);
  const double last = secondsSince1970(points.back().date);
  const double span = last - first;
  auto xOf = [&](const FreePoint& point) {
    // One point, or several at the same moment, leave no span to divide by and go to the middle.
    if (span <= 0) return plot.center().x();
    return plot.left() + (secondsSince1970(point.date) - first) / span * plot.width();
  };

  // Date labels: up to four, spread over the span.
  painter->setPen(labelColor);
  const int dates = span <= 0 ? 1 : 4;
  for (int i = 0; i < dates; ++i) {
    // Four labels fall at 0, 1/3, 2/3 and 1 of the span; a three-day history is thus labelled at
    // one-day steps.
    const double fraction = dates == 1 ? 0.5 : static_cast<double>(i) / (dates - 1);
    const double x = plot.left() + fraction * plot.width();
    const auto align = i == 0 && dates > 1           ? Qt::AlignLeft
                       : i == dates - 1 && dates > 1 ? Qt::AlignRight
                                                     : Qt::AlignHCenter;
    QRectF box(x - 60, plot.bottom() + 3, 120, kDateHeight - 3);
    // The outer labels are shifted to start or end at the plot's edge, where a centred box would
    // stick out by 60.
    if (align == Qt::AlignLeft) box.moveLeft(x);
    if (align == Qt::AlignRight) box.moveRight(x);
    painter->drawText(box, align | Qt::AlignVCenter,
                      dateLabel(first + fraction * std::max(span, 0.0), span < 2 * 86'400));
  }

  QPainterPath line;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const QPointF at(xOf(points[i]), yOf(freeGigabytes(points[i].free)));
    if (i == 0)
      line.moveTo(at);
    else
      line.lineTo(at);
  }
  // A path holding only a start point has no segment to stroke, so a single reading is drawn as a
  // dot of radius 3.
  if (points.size() == 1) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::accent());
    painter->drawEllipse(line.currentPosition(), 3, 3);
    return;
  }

  // Area and line share one (straight-segment) interpolation.
  QPainterPath area = line;
  // Drops to the baseline under the last point, runs back under the first and closes there, so the
  // fill covers just the dated range.
  area.lineTo(QPointF(xOf(points.back()), plot.bottom()));
  area.lineTo(QPointF(xOf(points.front()), plot.bottom()));
  area.closeSubpath();
  // Anchored to the plot rather than the curve, so a given height has the same tint whatever the
  // readings are.
  QLinearGradient fill(0, plot.top(), 0, plot.bottom());
  fill.setColorAt(0, withAlpha(Theme::gradientStart(), 0.28));
  fill.setColorAt(1, withAlpha(Theme::gradientStart(), 0));
  painter->setPen(Qt::NoPen);
  painter->setBrush(fill);
  painter->drawPath(area);

  QLinearGradient stroke(plot.left(), 0, plot.right(), 0);
  stroke.setColorAt(0, Theme::gradientStart());
  stroke.setColorAt(1, Theme::gradientEnd());
  // The fill brush must be cleared, or drawPath would also fill the open line as if its ends were
  // joined.
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(QBrush(stroke), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter->drawPath(line);
}

}  // namespace quillbay
