// The growth page's rules: the subtitle, whether the introduction or the lists show, which
// lists and cards appear, the measure button's text and the rows of a list with each row's
// symbol, bar and texts.
// Pure functions of plain values; any thread.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/disk/growth.h"
#include "core/disk/size_snapshot.h"
#include "core/platform/volume_status.h"

namespace quillbay {

// "Compares folder sizes between scans" without a baseline; else "Since " and the
// baseline's date and time, then " · free space " and the signed change of free space when
// both readings exist and it is at least 100,000,000 bytes either way.
QString growthSubtitle(const std::optional<SizeSnapshot>& baseline,
                       const std::optional<VolumeStatus>& volume);

// The introduction without a baseline, or with both lists empty and no measurement result.
bool growthShowsIntroduction(bool hasBaseline, const std::vector<GrowthEntry>& grew,
                             const std::vector<GrowthEntry>& shrank, bool hasDeep);

struct GrowthSections {
  bool grew = true;           // the "Grew" heading always shows with the lists
  bool shrank = false;        // only with entries
  bool noGrowthCard = false;  // "No folder grew by more than 512 MB." when nothing grew

  bool operator==(const GrowthSections&) const = default;
};
GrowthSections growthSections(const std::vector<GrowthEntry>& grew,
                              const std::vector<GrowthEntry>& shrank);

// From three free-space points on.
bool growthShowsFreeSpaceCard(std::size_t freePoints);

// "Measure now", or "Measuring…" while a measurement runs.
QString growthMeasureTitle(bool measuring);

// The largest |after − before| of the list; 1 for an empty list.
double growthMaxDelta(const std::vector<GrowthEntry>& entries);

struct GrowthRowView {
  QString symbol;       // "arrow.up.right" for growth, "arrow.down.right" for none or less
  double fraction = 0;  // |change| ÷ maxDelta
  QString name;
  QString path;         // the home folder written "~"
  QString change;       // "+1.2 GB", "−300 MB"
  QString beforeAfter;  // "1 GB → 2.2 GB"

  bool operator==(const GrowthRowView&) const = default;
};
GrowthRowView growthRow(const GrowthEntry& entry, double maxDelta, const std::string& home);

// A row of the "Grew" or "Shrank" list: what it shows and the folder it stands for.
struct GrowthListRow {
  GrowthRowView view;
  QString fullPath;

  bool operator==(const GrowthListRow&) const = default;
};

// The rows of one list, in its order, their bars measured against the list's largest change.
std::vector<GrowthListRow> growthListRows(const std::vector<GrowthEntry>& entries,
                                          const std::string& home);

}  // namespace quillbay
