/*
 * Turns the model's application list into what the apps page draws, keeping no state between
 * calls. visibleApps picks indices, and the view model hands each picked application to
 * appTileTexts with one shared `now`, so the tiles of one pass are dated from the same instant.
 * While nothing is listed, the phase decides between the progress indicator and the empty text, so
 * the two never show together.
 */
#include "Quillbay/views/apps/apps_rules.h"

#include <chrono>

#include "Quillbay/views/relative_date.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

constexpr std::chrono::seconds kStaleAfter{7'776'000};  // 90 days

}  // namespace

std::vector<std::size_t> visibleApps(std::span<const InstalledApp> apps, const QString& query,
                                     bool showApple) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < apps.size(); ++i) {
    const InstalledApp& app = apps[i];
    if (app.isApple && !showApple) continue;
    if (!query.isEmpty() &&
        !QString::fromStdString(app.name).contains(query, Qt::CaseInsensitive)) {
      continue;
    }
    out.push_back(i);
  }
  return out;
}

bool appsShowProgress(bool hasApps, const Phase& appsPhase) {
  return !hasApps && appsPhase.isRunning();
}

bool appsNeedScan(bool hasApps) {
  return !hasApps;
}

// The caller passes whether the model's whole list has entries, not the filtered one, so a search
// that matches nothing does not bring up this text.
QString appsEmptyText(bool hasApps, const Phase& appsPhase) {
  if (hasApps || appsPhase.isRunning()) return {};
  return QStringLiteral(
      "No Flatpak apps found. On Linux this page lists the Flatpak apps installed for you or "
      "for everyone on this computer.");
}

AppTileTexts appTileTexts(const InstalledApp& app, Date now) {
  AppTileTexts texts;
  texts.name = QString::fromStdString(app.name);
  texts.size = QString::fromStdString(ByteFormat::string(app.bytes));
  // Without a recorded use both fields keep their defaults, so an unknown date never counts as
  // stale. The limit is strict: a use exactly 90 days ago (90 × 86,400 s) is not stale yet,
  // anything earlier is.
  if (app.lastUsed) {
    texts.lastUsed = QStringLiteral("used ") + relativeDate(*app.lastUsed, now);
    // Compared against a shifted now, so a far-past date cannot overflow a difference.
    texts.lastUsedStale = *app.lastUsed < now - kStaleAfter;
  }
  return texts;
}

QString appsSubtitle(bool anyFlatpak) {
  if (!anyFlatpak) {
    return QStringLiteral(
        "Uninstall an app together with what it left in your home folder. Everything goes to "
        "the Trash.");
  }
  return QStringLiteral(
      "Uninstall an app together with what it left in your home folder. Flatpak apps are "
      "removed with flatpak uninstall; what they left goes to the Trash.");
}

}  // namespace quillbay
