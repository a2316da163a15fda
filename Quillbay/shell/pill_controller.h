// The pill's controller: measures the primary screen's top band, shows the pill's window
// at the top centre whenever the model's pill is not hidden and the pill setting is on,
// expands the pill while the pointer is over it and collapses it 0.12 s after it left, and
// keeps clicks outside the pill passing through. X11 gives no global pointer events to an
// unfocused window, so the pointer is looked at while the pill shows: every 40 ms near it,
// slowing down to every two seconds while the pointer rests, and at once when it enters the
// pill's window.
// One instance for the process; main thread only.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "Quillbay/views/pill/pill_rules.h"

class QQmlEngine;
class QQuickView;
class QWindow;

namespace quillbay {

class AppModel;
class PillViewModel;

class PillController : public QObject {
  Q_OBJECT
 public:
  static PillController& shared();
  ~PillController() override;

  // Stores the model and the engine the pill's QML loads in, follows the model's pill and
  // the pill setting and the screens, and shows or hides the pill at once; `slowmo` slows
  // its spring down.
  void attach(AppModel& model, QQmlEngine& engine, bool slowmo);

  // The pill's window: nothing until the pill first showed.
  QWindow* panel() const;
  bool expanded() const { return hover_.expanded(); }
  // The capture harness opens and closes the pill with the spring.
  void setExpanded(bool expanded);
  const PillGeometry& geometry() const { return geometry_; }

  // The hover test for one pointer position (global coordinates).
  void mouseMoved(QPointF point);

 private:
  PillController();
  void update();
  void measure();
  void position();
  void applyMask();
  void expansionChanged(bool expanded, bool animated);
  bool shown() const;
  // One look at the pointer; sets the wait before the next.
  void lookAtPointer();
  bool eventFilter(QObject* watched, QEvent* event) override;

  AppModel* model_ = nullptr;
  QQmlEngine* engine_ = nullptr;
  PillGeometry geometry_;
  PillHover hover_;
  std::unique_ptr<PillViewModel> viewModel_;
  std::unique_ptr<QQuickView> window_;
  QTimer pointer_;
  QPointF lastPointer_{-1e9, -1e9};
  // Shrinks the mask once a collapse has played, so the animation is not cut off.
  QTimer shrinkMask_;
};

}  // namespace quillbay
