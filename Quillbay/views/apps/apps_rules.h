// The apps page's list and tile texts: which installed applications show for the search
// text and the "Apple apps" switch (the model's order kept), and a tile's size and last-use
// line. Pure; any thread.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "Quillbay/base/phase.h"
#include "core/platform/dates.h"
#include "core/scan/installed_apps.h"

namespace quillbay {

// Indices of the applications kept, in the model's order: Apple's own only when showApple,
// and only names containing the query, compared without regard to case. The query is
// taken as typed (not trimmed); an empty query keeps every name. Only the name is searched.
std::vector<std::size_t> visibleApps(std::span<const InstalledApp> apps, const QString& query,
                                     bool showApple);

// Only the progress indicator while the first reading runs with nothing listed yet.
bool appsShowProgress(bool hasApps, const Phase& appsPhase);

// The page calls for a reading only while the list is empty.
bool appsNeedScan(bool hasApps);

// What the page says when a reading found no application: what it lists here (Flatpak
// apps) and that there are none. "" while there are some or a reading runs.
QString appsEmptyText(bool hasApps, const Phase& appsPhase);

// The page's subtitle. Bundles go to the Trash whole; a Flatpak application is removed by
// flatpak and only its data goes to the Trash, so a list holding one says so.
QString appsSubtitle(bool anyFlatpak);

struct AppTileTexts {
  QString name;
  QString size;
  std::optional<QString> lastUsed;  // "used <relative date>"; nothing when unknown
  bool lastUsedStale = false;       // more than 90 days ago: drawn in the caution colour

  bool operator==(const AppTileTexts&) const = default;
};

AppTileTexts appTileTexts(const InstalledApp& app, Date now);

}  // namespace quillbay
