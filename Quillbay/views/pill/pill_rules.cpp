/*
 * Gathers the rules behind the pill: its outline, its place on the screen, its hover timing, its
 * texts and buttons, and the JSON and start time for a tour. The rectangles build on each other,
 * from measurePill() through the sizes to pillRect(), pillHitRect() and the masks; panel and pill
 * share a top-right corner, so expansion grows left and down. PillHover is the only part with
 * state, an expansion flag and one pending collapse, and it calls pillHitRect() with its own flag.
 * The text functions branch on the activity's kind and keep nothing.
 */
#include "Quillbay/views/pill/pill_rules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPainterPath>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/relative_date.h"
#include "Quillbay/views/tray/tray_rules.h"
#include "Quillbay/views/view_text.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

double pillCornerRadius(QSizeF size, double ear, double radius) {
  // For a 122 by 24 pill with ear 9 and radius 12 the three limits are 24, 52 and 12, so 12 wins;
  // a pill narrower than its two ears would go negative and is caught below.
  const double r = std::min({size.height(), (size.width() - 2 * ear) * 0.5, radius});
  return std::max(r, 0.0);
}

double pillOutlineRadius(double bandHeight, bool expanded) {
  return expanded ? 28 : bandHeight / 2;
}

QPainterPath pillShapePath(QSizeF size, double ear, double radius) {
  const double w = size.width();
  const double h = size.height();
  const double e = ear;
  const double r = pillCornerRadius(size, ear, radius);
  QPainterPath path;
  path.moveTo(0, 0);
  path.quadTo(e, 0, e, e);
  path.lineTo(e, h - r);
  path.quadTo(e, h, e + r, h);
  path.lineTo(w - e - r, h);
  path.quadTo(w - e, h, w - e, h - r);
  path.lineTo(w - e, e);
  path.quadTo(w - e, 0, w, 0);
  path.closeSubpath();
  return path;
}

namespace {

// Without a housing the pill keeps 10 points of its own left of the screen's middle.
double housingGap(const PillGeometry& geometry) {
  return geometry.hasHousing() ? 0 : 10;
}

QRectF topRightAligned(const PillGeometry& geometry, QSizeF size) {
  if (!geometry.hasScreen()) return {};
  // On a 1920-wide screen at x = 0 without a housing, cutoutMaxX is 1020, so the right edge is
  // 1030 plus the ear. It does not depend on size, which keeps the corner fixed while the width
  // changes.
  const double right = geometry.cutoutMaxX + kPillEar + housingGap(geometry);
  return {right - size.width(), geometry.screenFrame.top(), size.width(), size.height()};
}

}  // namespace

PillGeometry measurePill(const std::vector<PillScreen>& screens, int primary) {
  if (screens.empty()) return {};
  // A housing outranks the primary screen; primary is consulted only when no screen reports a top
  // inset.
  auto chosen = std::find_if(screens.begin(), screens.end(),
                             [](const PillScreen& screen) { return screen.safeAreaTop > 0; });
  if (chosen == screens.end()) {
    // The range is checked before the iterator arithmetic; -1 or an index past the end falls back
    // to the first screen, which exists because the list is not empty.
    const bool known = primary >= 0 && primary < static_cast<int>(screens.size());
    chosen = known ? screens.begin() + primary : screens.begin();
  }
  const PillScreen& screen = *chosen;

  PillGeometry geometry;
  geometry.screenFrame = screen.frame;
  // The inset is taken as it is, while the bar height has a floor: a screen whose only panel is at
  // the bottom has a difference of 0 and gets kPillMinBand.
  geometry.bandHeight = screen.safeAreaTop > 0
                            ? screen.safeAreaTop
                            : std::max(kPillMinBand, screen.available.top() - screen.frame.top());
  geometry.cutoutMaxX = screen.frame.center().x() + 60;
  if (screen.auxiliaryTopLeft && screen.auxiliaryTopRight) {
    // A 1512-wide frame at x = 0 with 656 on each side leaves 200 between, so the cutout ends at
    // 1512 - 656 = 856. The areas' widths count, not their positions.
    const double width = std::max(0.0, screen.frame.width() - screen.auxiliaryTopLeft->width() -
                                           screen.auxiliaryTopRight->width());
    if (width > 0) {
      geometry.cutoutWidth = width;
      geometry.cutoutMaxX = screen.frame.right() - screen.auxiliaryTopRight->width();
    }
  }
  return geometry;
}

double pillContentWidth(PillActivity::Kind kind) {
  switch (kind) {
    case PillActivity::Kind::hidden:
      return 0;
    case PillActivity::Kind::resting:
      return 94;
    case PillActivity::Kind::working:
    case PillActivity::Kind::finished:
    case PillActivity::Kind::alert:
      return 124;
  }
  return 0;
}

QSizeF pillExpandedSize(const PillGeometry& geometry) {
  // A cutout of 200 asks for 316 and gets 420; above 304 the panel widens with the cutout.
  const double width =
      geometry.hasHousing() ? std::max(420.0, geometry.cutoutWidth + 116) + 2 * kPillEar : 438;
  return {width, geometry.bandHeight + 150};
}

QSizeF pillCollapsedSize(const PillGeometry& geometry, PillActivity::Kind kind) {
  // With a cutout of 200, a working pill is 0 + 200 + 124 = 324 wide plus two ears; without one, a
  // resting pill is 10 + 0 + 94 = 104 plus the ears.
  const double width = housingGap(geometry) + std::max(geometry.cutoutWidth, 0.0) +
                       pillContentWidth(kind) + 2 * kPillEar;
  return {width, geometry.bandHeight};
}

QRectF pillPanelRect(const PillGeometry& geometry) {
  return topRightAligned(geometry, pillExpandedSize(geometry));
}

QRectF pillRect(const PillGeometry& geometry, PillActivity::Kind kind, bool expanded) {
  return topRightAligned(geometry,
                         expanded ? pillExpandedSize(geometry) : pillCollapsedSize(geometry, kind));
}

QRectF pillHitRect(const PillGeometry& geometry, PillActivity::Kind kind, bool expanded) {
  const QRectF pill = pillRect(geometry, kind, expanded);
  // Without this return, growing a null rectangle would give a small live area around the origin.
  if (pill.isNull()) return {};
  const double m = kPillHoverMargin;
  return pill.adjusted(-m, -m, m, m);
}

QRectF pillMaskRect(const PillGeometry& geometry, PillActivity::Kind kind, bool expanded) {
  const QRectF panel = pillPanelRect(geometry);
  if (panel.isNull()) return {};
  // Not clipped to the panel: the margin can put the mask's top above y = 0 and its right side
  // past the panel's width.
  return pillHitRect(geometry, kind, expanded).translated(-panel.topLeft());
}

QRegion pillShapeMask(const PillGeometry& geometry, PillActivity::Kind kind, bool expanded) {
  const QRectF panel = pillPanelRect(geometry);
  if (panel.isNull()) return {};
  // The ear the pill's view draws its outline with.
  constexpr double kEar = 9;
  const QRectF pill = pillRect(geometry, kind, expanded).translated(-panel.topLeft());
  const QPainterPath outline =
      pillShapePath(pill.size(), kEar, pillOutlineRadius(geometry.bandHeight, expanded));
  // This QRegion takes integer points, so the curves become a polygon whose points are rounded to
  // whole pixels.
  return QRegion(outline.translated(pill.topLeft()).toFillPolygon().toPolygon(), Qt::WindingFill);
}

int pillPointerInterval(const PillGeometry& geometry, QPointF pointer, bool expanded) {
  constexpr int kNearMs = 40;
  constexpr int kFarMs = 250;
  constexpr double kNear = 200;
  if (expanded) return kNearMs;
  // Distance is taken from the expanded panel's rectangle even while the pill is collapsed, so the
  // quick rate starts before the pointer reaches the pill.
  const QRectF near = pillPanelRect(geometry).adjusted(-kNear, -kNear, kNear, kNear);
  return near.contains(pointer) ? kNearMs : kFarMs;
}

int pillStillPointerInterval(int lastMs, bool expanded) {
  constexpr int kRestMs = 2000;
  constexpr int kOpenRestMs = 250;
  const int longest = expanded ? kOpenRestMs : kRestMs;
  // Doubles the last wait up to the limit: from 40 it goes 80, 160, 320 and on to 2000, or 80,
  // 160, 250 while open. A last wait of 0 counts as 1, so the doubling can get going.
  return std::clamp(2 * std::max(lastMs, 1), 1, longest);
}

PillHover::PillHover(Scheduler& scheduler, Changed changed)
    : scheduler_(scheduler), changed_(std::move(changed)) {}

PillHover::~PillHover() {
  // The pending callback holds this, so it must not outlive the object.
  scheduler_.cancel(collapse_);
}

std::optional<bool> PillHover::mouseMoved(QPointF point, const PillGeometry& geometry,
                                          PillActivity::Kind kind, bool shown) {
  // A pending collapse is left alone here; an empty result says no test ran, which differs from
  // false.
  if (!shown || !geometry.hasScreen() || kind == PillActivity::Kind::hidden) {
    return std::nullopt;
  }
  // The hit area follows the state, so the expanded pill stays open over all of itself.
  const bool hit = pillHitRect(geometry, kind, expanded_).contains(point);
  if (hit) {
    scheduler_.cancel(collapse_);
    collapse_ = 0;
    if (!expanded_) set(true, true);
  } else if (expanded_ && collapse_ == 0) {
    // Started once per exit: further moves outside find collapse_ set and do not push the collapse
    // back.
    collapse_ = scheduler_.after(kPillCollapseDelay, [this] { collapse(); });
  }
  return hit;
}

void PillHover::toggle() {
  // Bypasses set() so that the callback runs on every tap; a collapse already scheduled is not
  // cancelled.
  expanded_ = !expanded_;
  if (changed_) changed_(expanded_, true);
}

void PillHover::hide() {
  set(false, false);
}

void PillHover::setExpanded(bool expanded) {
  set(expanded, false);
}

void PillHover::set(bool expanded, bool animated) {
  if (expanded_ == expanded) return;
  // Stored before the callback, so a callback that comes back into this object meets the new
  // value.
  expanded_ = expanded;
  if (changed_) changed_(expanded_, animated);
}

void PillHover::collapse() {
  // The mouse is not looked at again: the collapse was decided when it left.
  collapse_ = 0;
  set(false, true);
}

namespace {

using Kind = PillActivity::Kind;

// p × 100 cut toward zero; nothing is clamped (1.05 reads 105), but a value that is not a
// number or lies beyond any percentage reads 0 rather than overflowing.
long long wholePercent(double fraction) {
  const double percent = std::trunc(fraction * 100);
  if (!std::isfinite(percent) || std::fabs(percent) > 1e15) return 0;
  return static_cast<long long>(percent);
}

}  // namespace

QString pillGigabytesLabel(const std::optional<VolumeStatus>& volume) {
  if (!volume) return {};
  return QString::number(wholeGigabytes(volume->free)) + QStringLiteral("G");
}

QString pillTrailingText(const PillActivity& activity, const std::optional<VolumeStatus>& volume) {
  switch (activity.kind) {
    case Kind::working:
      // A fraction of 0 still counts as progress and reads "0%"; only a missing one falls to the
      // title.
      if (activity.progress) return QString::number(wholePercent(*activity.progress)) + '%';
      return qtText(activity.title);
    case Kind::finished:
      return bytesText(activity.bytes);
    case Kind::alert:
      return volume ? bytesText(volume->free) : QString();
    case Kind::resting:
      return pillGigabytesLabel(volume);
    case Kind::hidden:
      return {};
  }
  return {};
}

PillTone pillTrailingTone(PillActivity::Kind kind) {
  switch (kind) {
    case Kind::finished:
      return PillTone::mint;
    case Kind::alert:
      return PillTone::amber;
    case Kind::resting:
    case Kind::hidden:
      return PillTone::resting;
    case Kind::working:
      return PillTone::working;
  }
  return PillTone::working;
}

QString pillHeadline(const PillViewState& state) {
  switch (state.activity.kind) {
    case Kind::working:
    case Kind::finished:
    case Kind::alert:
      return qtText(state.activity.title);
    case Kind::resting:
      if (!state.volume) return QStringLiteral("Quillbay");
      return bytesText(state.volume->free) + QStringLiteral(" free");
    case Kind::hidden:
      return {};
  }
  return {};
}

QString pillHeaderBytes(const PillActivity& activity) {
  return activity.kind == Kind::finished ? bytesText(activity.bytes) : QString();
}

QString pillRestingLine(const PillViewState& state, Date now) {
  const PillActivity& activity = state.activity;
  switch (activity.kind) {
    case Kind::working:
    case Kind::alert:
      return qtText(activity.detail);
    case Kind::finished:
      if (activity.title == kReadyToClear) {
        return QStringLiteral("Caches and leftovers that rebuild themselves");
      }
      return activity.verified ? QStringLiteral("Removed or moved to the Trash")
                               : QStringLiteral("Moved to the Trash — you can put it back");
    case Kind::resting:
      if (state.safeBytes >= 1) {
        return bytesText(state.safeBytes) + QStringLiteral(" safe to clear · last scan ") +
               pillLastScanText(state.scanPhase, now);
      }
      if (state.hasFindings) return QStringLiteral("Nothing urgent to clear");
      return QStringLiteral("Not scanned yet — a careful look takes about a minute");
    case Kind::hidden:
      return {};
  }
  return {};
}

QString pillLastScanText(const Phase& scanPhase, Date now) {
  if (scanPhase.kind != Phase::Kind::done) return QStringLiteral("earlier");
  return relativeDate(scanPhase.time, now);
}

std::optional<double> pillRingFraction(const PillActivity& activity) {
  if (activity.kind != Kind::working || !activity.progress) return std::nullopt;
  return std::max(*activity.progress, 0.04);
}

PillProgressBar pillProgressBar(const PillActivity& activity) {
  if (activity.kind != Kind::working || !activity.progress) return {0, 0.3};
  return {*activity.progress, 1.0};
}

int pillRecentCount(const PillActivity& activity, int logEntries) {
  if (activity.kind == Kind::working) return 0;
  return std::clamp(logEntries, 0, 2);
}

std::vector<PillButton> pillButtons(const PillViewState& state) {
  using Action = PillButton::Action;
  const PillActivity& activity = state.activity;
  std::vector<PillButton> buttons;
  if (activity.kind == Kind::working) return buttons;
  const bool readyToClear = activity.kind == Kind::finished && activity.title == kReadyToClear;
  if (readyToClear || activity.kind == Kind::alert) {
    buttons.push_back({QStringLiteral("Tidy safe items"), true, Action::tidy});
  } else if (activity.kind == Kind::resting) {
    // With no safe bytes the main button offers a scan, even when there are findings.
    if (state.safeBytes >= 1) {
      buttons.push_back({QStringLiteral("Tidy ") + bytesText(state.safeBytes), true, Action::tidy});
    } else {
      buttons.push_back({QStringLiteral("Scan"), true, Action::scan});
    }
  }
  buttons.push_back({QStringLiteral("Open Quillbay"), false, Action::open});
  buttons.push_back({QStringLiteral("Dismiss"), false, Action::dismiss});
  return buttons;
}

namespace {

QJsonObject rectObject(const QRectF& rect) {
  return {{"x", rect.x()}, {"y", rect.y()}, {"w", rect.width()}, {"h", rect.height()}};
}

}  // namespace

QRectF tourWindowFrame(const QRectF& screen) {
  // Centred across and 128 below the top: a 1920-wide screen at (0, 0) gives x = 960 - 640 = 320
  // and y = 128. The size stays the same on a smaller screen.
  return {screen.center().x() - 640, screen.top() + 128, 1280, 800};
}

QRectF tourRect(const QRectF& rect, const QRectF& screen) {
  // On a second screen starting at x = 1920, a rectangle at 2000 becomes 80.
  return rect.translated(-screen.topLeft());
}

double tourTopBarHeight(const QRectF& screen, const QRectF& available) {
  return std::max(0.0, available.top() - screen.top());
}

QByteArray tourWindowJson(const TourScreenGeometry& geometry) {
  const QRectF& screen = geometry.screen;
  QJsonObject object{
      {"window", rectObject(tourRect(geometry.window, screen))},
      {"screen", rectObject(tourRect(screen, screen))},
      {"scale", geometry.scale},
      {"menuBar", tourTopBarHeight(screen, geometry.available)},
  };
  // An absent optional leaves its key out of the object rather than writing null.
  if (geometry.statusItem)
    object["statusItem"] = rectObject(tourRect(*geometry.statusItem, screen));
  if (geometry.rightOfNotch) {
    object["rightOfNotch"] = rectObject(tourRect(*geometry.rightOfNotch, screen));
  }
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray tourStartText(double secondsSince1970) {
  // NaN and infinity have no digits to print, so they become a plain zero.
  if (!std::isfinite(secondsSince1970)) return "0";
  // Fixed notation of a double needs at most 309 digits before the point.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, secondsSince1970, std::chars_format::fixed);
  // to_chars writes no terminating zero, so the length comes from the end pointer.
  return QByteArray(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

}  // namespace quillbay
