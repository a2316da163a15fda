/*
 * Keeps the apps page's tiles in step with the model, the search text and the Apple switch. A
 * change to the application list, to either input or of the minute runs rebuild(), which refills
 * visible_ and tiles_ together and then emits changed(). The face, subtitle and texts are computed
 * when read. Choosing goes the other way: a row is mapped through visible_ to an application and
 * stored in AppsState, whose signal is passed on to QML.
 */
#include "Quillbay/views/apps/apps_view_model.h"

#include <algorithm>
#include <filesystem>

#include "Quillbay/model/core_services.h"
#include "Quillbay/views/apps/apps_rules.h"
#include "core/platform/flatpak.h"
#include "core/platform/paths.h"

namespace quillbay {
namespace {

const RecordRoles<AppTileRow>& tileRoles() {
  static const RecordRoles<AppTileRow> roles{
      fieldRole("path", &AppTileRow::path),   fieldRole("name", &AppTileRow::name),
      fieldRole("size", &AppTileRow::size),   fieldRole("lastUsed", &AppTileRow::lastUsed),
      fieldRole("stale", &AppTileRow::stale),
  };
  return roles;
}

}  // namespace

AppsViewModel::AppsViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      apps_(model.apps()),
      appsWork_(model.appsWork()),
      services_(model.modelServices()),
      tilesList_([this]() -> const std::vector<AppTileRow>& { return tiles_; }, tileRoles(), this) {
  // A new list needs new tiles; a new phase only alters values computed on read, so it is
  // forwarded as changed() without a rebuild.
  connect(&model.apps(), &AppsState::appsChanged, this, &AppsViewModel::rebuild);
  connect(&model.apps(), &AppsState::appsPhaseChanged, this, &AppsViewModel::changed);
  connect(&model.apps(), &AppsState::chosenChanged, this, &AppsViewModel::chosenChanged);
  rebuild();
  minutes_.setActive(true, false);
}

void AppsViewModel::setQuery(const QString& query) {
  // An unchanged value returns early, so QML writing back the same text causes neither a rebuild
  // nor another signal.
  if (query_ == query) return;
  query_ = query;
  rebuild();
  emit queryChanged();
}

void AppsViewModel::setShowApple(bool value) {
  if (showApple_ == value) return;
  showApple_ = value;
  rebuild();
  emit showAppleChanged();
}

bool AppsViewModel::showProgress() const {
  return appsShowProgress(!apps_.apps().empty(), apps_.appsPhase());
}

QString AppsViewModel::emptyText() const {
  return appsEmptyText(!apps_.apps().empty(), apps_.appsPhase());
}

QVariant AppsViewModel::chosen() const {
  if (!apps_.chosen()) return QVariant::fromValue(nullptr);
  return QString::fromStdString(apps_.chosen()->url.string());
}

void AppsViewModel::appeared() {
  if (appsNeedScan(!apps_.apps().empty())) appsWork_.scanApps();
}

void AppsViewModel::choose(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= visible_.size()) return;
  const auto& apps = apps_.apps();
  std::size_t index = visible_[static_cast<std::size_t>(row)];
  // visible_ dates from the last rebuild, so its index is checked against the list as it is now
  // before use.
  if (index < apps.size()) apps_.setChosen(apps[index]);
}

void AppsViewModel::rebuild() {
  std::vector<AppTileRow> rows;
  const auto& apps = apps_.apps();
  const std::filesystem::path home = platform::homeFolder();
  // Looks at the whole list, not the visible part, so typing a query does not change the subtitle.
  anyFlatpak_ = std::any_of(apps.begin(), apps.end(), [&](const InstalledApp& app) {
    return platform::flatpakInstallationOf(app.url, home).has_value();
  });
  // Tile n is built from visible_[n], which choose() relies on: with visible_ = {0, 2}, row 1
  // means apps[2].
  visible_ = visibleApps(apps, query_, showApple_);
  Date now = clockNow(services_.core);
  for (std::size_t index : visible_) {
    AppTileTexts texts = appTileTexts(apps[index], now);
    rows.push_back({QString::fromStdString(apps[index].url.string()), texts.name, texts.size,
                    texts.lastUsed.value_or(QString()), texts.lastUsed && texts.lastUsedStale});
  }
  assignList(tilesList_, tiles_, std::move(rows));
  emit changed();
}

}  // namespace quillbay
