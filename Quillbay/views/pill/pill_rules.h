// The pill's outline: a body hanging from the screen's top edge with a concave ear at each
// top corner and rounded bottom corners, in the pill's own coordinates (origin top-left,
// y down). Pure; any thread.
//
// Where the pill and its window sit: the measured top band of the chosen screen (with a
// camera housing when the screen reports one, which no Linux screen does) and the pill's
// rectangles, collapsed or expanded, for each activity. Qt's global coordinates: origin at
// the top-left of the virtual desktop, y growing downwards. Pure; any thread.
//
// The pill's expansion: expanded at once while the mouse is over it (its rectangle grown by
// 4 points), collapsed 0.12 s after the mouse leaves, toggled by a tap, collapsed at once
// when the pill is hidden. Also whether the window takes clicks. Timed through a Scheduler,
// so tests drive it on a manual clock. Main thread only.
//
// What the pill says, worked out from plain values so the view only binds: the compact
// row's trailing text, the expanded panel's headline, summary line, progress and buttons,
// and how many log lines it lists. Pure functions of their inputs and `now`; any thread
// that does not write TZ.
//
// The tour recorder's geometry: where it puts the main window, and the "window.json" and
// "t0" texts an outside screen recorder reads. Rectangles are measured from the top-left
// corner of the screen's frame, in points. Pure functions of plain values; any thread.
#pragma once

#include <QByteArray>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Quillbay/base/phase.h"
#include "Quillbay/base/scheduler.h"
#include "Quillbay/model/pill_activity.h"
#include "core/platform/dates.h"
#include "core/platform/volume_status.h"

namespace quillbay {

// The bottom corners' radius: the smallest of the height, half the body's width (the width
// without both ears) and `radius`; never below 0.
double pillCornerRadius(QSizeF size, double ear, double radius);

// The radius the pill asks for: 28 expanded, half the band collapsed.
double pillOutlineRadius(double bandHeight, bool expanded);

// Left ear, down the body's left side, the bottom corners, up the right side, the right
// ear, and the straight top edge back to the start.
QPainterPath pillShapePath(QSizeF size, double ear, double radius);

// What the measurement reads of one screen.
struct PillScreen {
  QRectF frame;
  QRectF available;        // the frame without panels and menu bars
  double safeAreaTop = 0;  // the housing's top inset; 0 for a screen without one
  // The unobscured parts of the band left and right of a housing.
  std::optional<QRectF> auxiliaryTopLeft;
  std::optional<QRectF> auxiliaryTopRight;
};

struct PillGeometry {
  QRectF screenFrame;
  double bandHeight = 0;   // the housing's inset, else the menu-bar height, at least 24
  double cutoutWidth = 0;  // 0 without a housing
  double cutoutMaxX = 0;   // the housing's right edge; without one, mid-x + 60

  bool hasHousing() const { return cutoutWidth > 0; }
  // False for the zero geometry of "no screen at all": the pill then stays hidden.
  bool hasScreen() const { return !screenFrame.isEmpty(); }
  bool operator==(const PillGeometry&) const = default;
};

constexpr double kPillMinBand = 24;
constexpr double kPillEar = 9;
constexpr double kPillHoverMargin = 4;
constexpr double kPillCollapseDelay = 0.12;  // seconds

// The first screen with a housing, else `screens[primary]`, else the first; the zero
// geometry when there is no screen. `primary` may be out of range (no primary screen).
PillGeometry measurePill(const std::vector<PillScreen>& screens, int primary);

// 0 for hidden, 94 resting, 124 working, finished and alert.
double pillContentWidth(PillActivity::Kind kind);
// Expanded: max(420, cutout + 116) + 18 with a housing, else 438, by band + 150.
QSizeF pillExpandedSize(const PillGeometry& geometry);
// Collapsed: (0 with a housing, 10 without) + cutout + content + 18, by the band.
QSizeF pillCollapsedSize(const PillGeometry& geometry, PillActivity::Kind kind);

// The window: the expanded size, its top on the screen's top edge, its right edge at
// cutoutMaxX + 9 (+ 10 more without a housing). Empty without a screen.
QRectF pillPanelRect(const PillGeometry& geometry);
// The pill in either state, sharing the window's top-right corner. Empty without a screen.
QRectF pillRect(const PillGeometry& geometry, PillActivity::Kind kind, bool expanded);
// The pill grown by the 4-point hover margin: over it the window takes clicks.
QRectF pillHitRect(const PillGeometry& geometry, PillActivity::Kind kind, bool expanded);
// The hit rectangle in the window's own coordinates, for its input mask. Empty without a
// screen.
QRectF pillMaskRect(const PillGeometry& geometry, PillActivity::Kind kind, bool expanded);
// Without a compositor transparent pixels show black, so the window's shape is the pill's
// own outline (ears and rounded corners, pillShapePath) in the window's coordinates, and
// takes clicks only there. Empty without a screen.
QRegion pillShapeMask(const PillGeometry& geometry, PillActivity::Kind kind, bool expanded);

// How often, in milliseconds, the pointer is looked at for the hover: every 40 ms while the
// pill is open or the pointer is within 200 points of its window, else every 250 ms, so a
// pointer far away costs next to nothing.
int pillPointerInterval(const PillGeometry& geometry, QPointF pointer, bool expanded);
// The next wait after a look that found the pointer where it was: twice the last one, up to
// two seconds (a quarter second while the pill is open, so leaving it still closes it soon);
// the pill's window hears the pointer come in at once. A pointer at rest then wakes the
// application every two seconds at most.
int pillStillPointerInterval(int lastMs, bool expanded);

class PillHover {
 public:
  // `changed` runs after every change of expanded(), with whether it is animated (the
  // spring); a tap notifies even when nothing changed, as the view's toggle does.
  using Changed = std::function<void(bool expanded, bool animated)>;

  PillHover(Scheduler& scheduler, Changed changed);
  // Cancels a pending collapse.
  ~PillHover();
  PillHover(const PillHover&) = delete;
  PillHover& operator=(const PillHover&) = delete;

  bool expanded() const { return expanded_; }
  bool collapsePending() const { return collapse_ != 0; }

  // The hover test for one mouse position. Nothing (no test ran) while the pill is not
  // shown, has no screen or is hidden; otherwise whether the window takes clicks.
  std::optional<bool> mouseMoved(QPointF point, const PillGeometry& geometry,
                                 PillActivity::Kind kind, bool shown);
  // The tap on the pill: flips expanded() and always notifies.
  void toggle();
  // The pill was hidden: collapsed without animation; a pending collapse may still run.
  void hide();
  // Sets expanded() without animation, notifying only on a change (the capture harness).
  void setExpanded(bool expanded);

 private:
  void set(bool expanded, bool animated);
  void collapse();

  Scheduler& scheduler_;
  Changed changed_;
  bool expanded_ = false;
  Scheduler::Handle collapse_ = 0;  // pending collapse, 0 when none
};

// The model values the pill reads besides its activity.
struct PillViewState {
  PillActivity activity;
  std::optional<VolumeStatus> volume;
  std::int64_t safeBytes = 0;
  bool hasFindings = false;
  Phase scanPhase;
};

// The finished title the model uses when a scan found something to clear.
inline constexpr char kReadyToClear[] = "Ready to clear";

// "245G": free ÷ 1,000,000,000, halves away from zero, and "G"; empty without a reading.
QString pillGigabytesLabel(const std::optional<VolumeStatus>& volume);

// The compact row's text: working "45%" (p × 100 cut toward zero) or the title without a
// fraction; finished its bytes; alert the free bytes (empty without a reading); resting the
// gigabytes label; hidden empty.
QString pillTrailingText(const PillActivity& activity, const std::optional<VolumeStatus>& volume);

// The trailing text's colour: white 0.9 working, mint finished, amber alert, white 0.85
// (and the smaller font) resting.
enum class PillTone { working, mint, amber, resting };
PillTone pillTrailingTone(PillActivity::Kind kind);

// The title for working, finished and alert; resting "<free> free", or "Quillbay" without
// a reading; hidden empty.
QString pillHeadline(const PillViewState& state);
// The header's byte total: finished only, else empty.
QString pillHeaderBytes(const PillActivity& activity);
// The summary line under the headline (see the table in the pill's rules).
QString pillRestingLine(const PillViewState& state, Date now);
// The last scan relative to now when the scan phase is done, else "earlier".
QString pillLastScanText(const Phase& scanPhase, Date now);

// The progress ring's trimmed arc: max(p, 0.04) with a fraction; none means the spinner.
std::optional<double> pillRingFraction(const PillActivity& activity);
// The expanded panel's progress bar while working: p (0 without one) at opacity 1 with a
// fraction and 0.3 without.
struct PillProgressBar {
  double value = 0;
  double opacity = 0.3;
  bool operator==(const PillProgressBar&) const = default;
};
PillProgressBar pillProgressBar(const PillActivity& activity);

// How many of the newest log lines the expanded panel lists: up to two, none while working.
int pillRecentCount(const PillActivity& activity, int logEntries);

struct PillButton {
  enum class Action { tidy, scan, open, dismiss };
  QString title;  // the dismiss button's accessible name
  bool primary = false;
  Action action = Action::open;
  bool operator==(const PillButton&) const = default;
};
// The action row, in order; a spacer stands between "Open Quillbay" and the dismiss
// button. Empty while working: the progress bar stands there instead.
std::vector<PillButton> pillButtons(const PillViewState& state);

// What "window.json" describes, in Qt's global coordinates.
struct TourScreenGeometry {
  QRectF screen;                       // the screen's frame
  QRectF available;                    // the frame without panels and menu bars
  double scale = 1;                    // device pixels per point
  QRectF window;                       // the main window's frame
  std::optional<QRectF> statusItem;    // the tray item, when the tray reports it
  std::optional<QRectF> rightOfNotch;  // the band right of a camera housing; never on Linux
};

// The window during the tour: 1280 × 800, centred horizontally, its top 128 below the
// screen's top edge.
QRectF tourWindowFrame(const QRectF& screen);

// `rect` relative to the screen's top-left corner.
QRectF tourRect(const QRectF& rect, const QRectF& screen);

// The height of the bars along the top: available top − screen top, never below 0.
double tourTopBarHeight(const QRectF& screen, const QRectF& available);

// One compact JSON object: "window", "screen" ({"x", "y", "w", "h"}), "scale", "menuBar",
// and "statusItem" and "rightOfNotch" only when known.
QByteArray tourWindowJson(const TourScreenGeometry& geometry);

// The tour's start as seconds since 1970: the shortest decimal text that reads back as the
// same number, without exponent and without a line end ("1765950000.25").
QByteArray tourStartText(double secondsSince1970);

}  // namespace quillbay
