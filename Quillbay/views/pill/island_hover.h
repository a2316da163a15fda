// The pill's expansion: expanded at once while the mouse is over it (its rectangle grown by
// 4 points), collapsed 0.12 s after the mouse leaves, toggled by a tap, collapsed at once
// when the pill is hidden. Also whether the window takes clicks. Timed through a Scheduler,
// so tests drive it on a manual clock. Main thread only.
#pragma once

#include <QPointF>
#include <functional>
#include <optional>

#include "Quillbay/model/island_activity.h"
#include "Quillbay/base/scheduler.h"
#include "Quillbay/views/pill/island_geometry.h"

namespace quillbay {

class IslandHover {
 public:
  // `changed` runs after every change of expanded(), with whether it is animated (the
  // spring); a tap notifies even when nothing changed, as the view's toggle does.
  using Changed = std::function<void(bool expanded, bool animated)>;

  IslandHover(Scheduler& scheduler, Changed changed);
  // Cancels a pending collapse.
  ~IslandHover();
  IslandHover(const IslandHover&) = delete;
  IslandHover& operator=(const IslandHover&) = delete;

  bool expanded() const { return expanded_; }
  bool collapsePending() const { return collapse_ != 0; }

  // The hover test for one mouse position. Nothing (no test ran) while the pill is not
  // shown, has no screen or is hidden; otherwise whether the window takes clicks.
  std::optional<bool> mouseMoved(QPointF point, const IslandGeometry& geometry,
                                 IslandActivity::Kind kind, bool shown);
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

}  // namespace quillbay
