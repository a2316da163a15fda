#include "Quillbay/views/pill/island_hover.h"

#include <utility>

namespace quillbay {

IslandHover::IslandHover(Scheduler& scheduler, Changed changed)
    : scheduler_(scheduler), changed_(std::move(changed)) {}

IslandHover::~IslandHover() {
  scheduler_.cancel(collapse_);
}

std::optional<bool> IslandHover::mouseMoved(QPointF point, const IslandGeometry& geometry,
                                            IslandActivity::Kind kind, bool shown) {
  if (!shown || !geometry.hasScreen() || kind == IslandActivity::Kind::hidden) {
    return std::nullopt;
  }
  // The hit area follows the state, so the expanded pill stays open over all of itself.
  const bool hit = islandHitRect(geometry, kind, expanded_).contains(point);
  if (hit) {
    scheduler_.cancel(collapse_);
    collapse_ = 0;
    if (!expanded_) set(true, true);
  } else if (expanded_ && collapse_ == 0) {
    collapse_ = scheduler_.after(kIslandCollapseDelay, [this] { collapse(); });
  }
  return hit;
}

void IslandHover::toggle() {
  expanded_ = !expanded_;
  if (changed_) changed_(expanded_, true);
}

void IslandHover::hide() {
  set(false, false);
}

void IslandHover::setExpanded(bool expanded) {
  set(expanded, false);
}

void IslandHover::set(bool expanded, bool animated) {
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  if (changed_) changed_(expanded_, animated);
}

void IslandHover::collapse() {
  // The mouse is not looked at again: the collapse was decided when it left.
  collapse_ = 0;
  set(false, true);
}

}  // namespace quillbay
