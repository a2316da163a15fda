// The theme's measured values as pure functions: the size text's unit size, the storage
// orb's fractions, the proportion bar's fill width, the entrance and exit effects at a given
// moment, and the one table of text style sizes. Pure; thread-safe.
#pragma once

#include <QString>
#include <optional>

#include "core/platform/volume_status.h"

namespace quillbay::ThemeMetrics {

// Point size of a size text's unit for a number of `size` points: max(0.3 × size, 10).
double sizeTextUnitSize(double size);

// The orb's arcs as fractions of the circle; both 0 without a volume.
struct OrbFractions {
  double free = 0;
  double purgeable = 0;
  bool operator==(const OrbFractions&) const = default;
};
OrbFractions orbFractions(const std::optional<VolumeStatus>& volume);

// Width of a proportion bar's fill in a bar `width` wide: width × fraction below 1, the
// whole width from 1 on, and never less than 3 points.
double proportionBarFill(double width, double fraction);

// Where a row entering through the stagger stands: delay before it starts, and the look at
// `progress` (0 hidden … 1 shown) of its animation.
struct EntranceLook {
  double opacity = 1;
  double offsetY = 0;
  double blur = 0;
  bool operator==(const EntranceLook&) const = default;
};
double staggerDelay(int index, double step, bool reduceMotion);
EntranceLook staggerLook(double progress, bool reduceMotion);

// A leaving row at `t` (0 dissolved, 1 normal).
struct DissolveLook {
  double opacity = 1;
  double blur = 0;
  double scale = 1;
  double offsetY = 0;
  bool operator==(const DissolveLook&) const = default;
};
DissolveLook dissolveLook(double t);

// Point size of a named text style ("largeTitle", "title", "title2", "title3", "headline",
// "body", "callout", "subheadline", "footnote", "caption", "caption2"); body's for others.
double textStyleSize(const QString& style);

}  // namespace quillbay::ThemeMetrics
