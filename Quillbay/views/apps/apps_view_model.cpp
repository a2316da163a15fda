#include "Quillbay/views/apps/apps_view_model.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "Quillbay/model/core_services.h"
#include "Quillbay/views/apps/apps_filter.h"
#include "core/platform/flatpak.h"
#include "core/platform/paths.h"

namespace quillbay {
namespace {

const RecordRoles<AppTileRow>& tileRoles() {
  static const RecordRoles<AppTileRow> roles{
      {"path", [](const AppTileRow& row) { return QVariant(row.path); }},
      {"name", [](const AppTileRow& row) { return QVariant(row.name); }},
      {"size", [](const AppTileRow& row) { return QVariant(row.size); }},
      {"lastUsed", [](const AppTileRow& row) { return QVariant(row.lastUsed); }},
      {"stale", [](const AppTileRow& row) { return QVariant(row.stale); }},
  };
  return roles;
}

}  // namespace

AppsViewModel::AppsViewModel(QObject* parent)
    : QObject(parent),
      tilesList_([this]() -> const std::vector<AppTileRow>& { return tiles_; }, tileRoles(), this) {
}

void AppsViewModel::setModel(AppModel* model) {
  if (model_ == model) return;
  if (model_) disconnect(&model_->apps(), nullptr, this, nullptr);
  model_ = model;
  if (model_) {
    connect(&model_->apps(), &AppsState::appsChanged, this, &AppsViewModel::rebuild);
    connect(&model_->apps(), &AppsState::appsPhaseChanged, this, &AppsViewModel::changed);
    connect(&model_->apps(), &AppsState::chosenChanged, this, &AppsViewModel::chosenChanged);
  }
  rebuild();
  emit modelChanged();
}

void AppsViewModel::setQuery(const QString& query) {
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
  return model_ && appsShowProgress(!model_->apps().apps().empty(), model_->apps().appsPhase());
}

QVariant AppsViewModel::chosen() const {
  if (!model_ || !model_->apps().chosen()) return QVariant::fromValue(nullptr);
  return QString::fromStdString(model_->apps().chosen()->url.string());
}

void AppsViewModel::appeared() {
  if (model_ && appsNeedScan(!model_->apps().apps().empty())) model_->scanApps();
}

void AppsViewModel::choose(int row) {
  if (!model_ || row < 0 || static_cast<std::size_t>(row) >= visible_.size()) return;
  const auto& apps = model_->apps().apps();
  std::size_t index = visible_[static_cast<std::size_t>(row)];
  if (index < apps.size()) model_->apps().setChosen(apps[index]);
}

void AppsViewModel::rebuild() {
  std::vector<AppTileRow> rows;
  visible_.clear();
  anyFlatpak_ = false;
  if (model_) {
    const auto& apps = model_->apps().apps();
    const std::filesystem::path home = platform::homeFolder();
    anyFlatpak_ = std::any_of(apps.begin(), apps.end(), [&](const InstalledApp& app) {
      return platform::flatpakInstallationOf(app.url, home).has_value();
    });
    visible_ = visibleApps(apps, query_, showApple_);
    Date now = model_->services() ? model_->services()->now() : std::chrono::system_clock::now();
    for (std::size_t index : visible_) {
      AppTileTexts texts = appTileTexts(apps[index], now);
      rows.push_back({QString::fromStdString(apps[index].url.string()), texts.name, texts.size,
                      texts.lastUsed.value_or(QString()), texts.lastUsed && texts.lastUsedStale});
    }
  }
  assignList(tilesList_, tiles_, std::move(rows));
  emit changed();
}

}  // namespace quillbay
