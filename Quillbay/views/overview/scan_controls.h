// The overview's bottom row: which of its three shapes shows (busy, first scan, results),
// the orb's title, and which buttons the row holds. Pure functions of plain values; any
// thread.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "Quillbay/model/page.h"

namespace quillbay {

struct ScanControls {
  enum class Shape { busy, firstScan, results };

  Shape shape = Shape::firstScan;
  QString orbTitle;                 // the progress text while busy, "Scan" otherwise
  bool orbBusy = false;             // the orb dims and takes no clicks
  bool showsStop = false;           // busy with a scan, not a clean (Escape stops it)
  bool letMeLookProminent = false;  // results with nothing safe ticked: the glow style
  std::optional<QString> tidyText;  // results with safe bytes ticked (Ctrl+Return)

  bool operator==(const ScanControls&) const = default;
};

// "…" without a fraction; otherwise the fraction × 100 truncated toward zero and "%"
// (0.999 gives "99%"). A fraction that is not a number reads as none; one outside 0…1 is
// held at the nearer end.
QString progressText(std::optional<double> progress);

// `orbitProgress` is the page's orbit progress; `cleaning` whether the clean phase runs.
ScanControls scanControls(bool busy, bool cleaning, bool hasResults,
                          std::optional<double> orbitProgress, std::int64_t safeSelectedBytes);

// The page "Let me look" opens: the tidy section's last page, else the cleanup page.
Page letMeLookPage(std::optional<Page> lastTidyPage);

}  // namespace quillbay
