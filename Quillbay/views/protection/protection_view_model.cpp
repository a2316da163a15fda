#include "Quillbay/views/protection/protection_view_model.h"

#include <QDesktopServices>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <tuple>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/views/view_text.h"

namespace quillbay {

namespace {

const RecordRoles<PostureTileRow>& postureRoles() {
  static const RecordRoles<PostureTileRow> roles{
      {"checkId", [](const PostureTileRow& r) { return QVariant(r.id); }},
      {"title", [](const PostureTileRow& r) { return QVariant(r.title); }},
      {"detail", [](const PostureTileRow& r) { return QVariant(r.detail); }},
      {"mark", [](const PostureTileRow& r) { return QVariant(r.mark); }},
      {"tint", [](const PostureTileRow& r) { return QVariant(r.tint); }},
      {"showsTurnOn", [](const PostureTileRow& r) { return QVariant(r.showsTurnOn); }},
      {"settingsUrl", [](const PostureTileRow& r) { return QVariant(r.settingsUrl); }},
  };
  return roles;
}

const RecordRoles<SecurityRowRecord>& securityRowRoles() {
  static const RecordRoles<SecurityRowRecord> roles{
      {"findingId", [](const SecurityRowRecord& r) { return QVariant(r.id); }},
      {"title", [](const SecurityRowRecord& r) { return QVariant(r.title); }},
      {"subtitle", [](const SecurityRowRecord& r) { return QVariant(r.subtitle); }},
      {"reasons", [](const SecurityRowRecord& r) { return QVariant(r.reasons); }},
      {"symbol", [](const SecurityRowRecord& r) { return QVariant(r.symbol); }},
      {"gradientStart", [](const SecurityRowRecord& r) { return QVariant(r.gradientStart); }},
      {"gradientEnd", [](const SecurityRowRecord& r) { return QVariant(r.gradientEnd); }},
      {"highlighted", [](const SecurityRowRecord& r) { return QVariant(r.highlighted); }},
      {"badgeText", [](const SecurityRowRecord& r) { return QVariant(r.badgeText); }},
      {"badgeColor", [](const SecurityRowRecord& r) { return QVariant(r.badgeColor); }},
      {"showsReveal", [](const SecurityRowRecord& r) { return QVariant(r.showsReveal); }},
      {"path", [](const SecurityRowRecord& r) { return QVariant(r.path); }},
      {"showsSettings", [](const SecurityRowRecord& r) { return QVariant(r.showsSettings); }},
      {"settingsUrl", [](const SecurityRowRecord& r) { return QVariant(r.settingsUrl); }},
      {"showsTrash", [](const SecurityRowRecord& r) { return QVariant(r.showsTrash); }},
  };
  return roles;
}

const RecordRoles<HealthTile>& healthTileRoles() {
  static const RecordRoles<HealthTile> roles{
      {"title", [](const HealthTile& t) { return QVariant(t.title); }},
      {"symbol", [](const HealthTile& t) { return QVariant(t.symbol); }},
      {"value", [](const HealthTile& t) { return QVariant(t.value); }},
      {"amber", [](const HealthTile& t) { return QVariant(t.amber); }},
      {"detail", [](const HealthTile& t) { return QVariant(t.detail); }},
  };
  return roles;
}

const RecordRoles<HolderRow>& holderRoles() {
  static const RecordRoles<HolderRow> roles{
      {"name", [](const HolderRow& h) { return QVariant(h.name); }},
      {"bytes", [](const HolderRow& h) { return QVariant(h.bytes); }},
      {"detail", [](const HolderRow& h) { return QVariant(h.detail); }},
      {"advice", [](const HolderRow& h) { return QVariant(h.advice); }},
  };
  return roles;
}

const RecordRoles<StartupRowRecord>& startupRoles() {
  static const RecordRoles<StartupRowRecord> roles{
      {"processName", [](const StartupRowRecord& r) { return QVariant(r.processName); }},
      {"detail", [](const StartupRowRecord& r) { return QVariant(r.detail); }},
      {"running", [](const StartupRowRecord& r) { return QVariant(r.running); }},
      {"usage", [](const StartupRowRecord& r) { return QVariant(r.usage); }},
      {"plist", [](const StartupRowRecord& r) { return QVariant(r.plist); }},
  };
  return roles;
}

// Replaces a list's rows; every view of it rebuilds.
template <class Record>
void replace(RecordList<Record>& list, std::vector<Record>& rows, std::vector<Record> fresh) {
  list.beginReplace();
  rows = std::move(fresh);
  list.endReplace();
}

}  // namespace

ProtectionViewModel::ProtectionViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      protection_(model.protection()),
      scanRun_(model.scanRun()),
      duplicatesWork_(model.duplicatesWork()),
      services_(model.modelServices()),
      postureList_(
          [this]() -> const auto& { return posture_; }, postureRoles(), this),
      flaggedList_(
          [this]() -> const auto& { return flagged_; }, securityRowRoles(), this),
      othersList_(
          [this]() -> const auto& { return others_; }, securityRowRoles(), this),
      healthTileList_(
          [this]() -> const auto& { return healthTiles_; }, healthTileRoles(), this),
      holderList_(
          [this]() -> const auto& { return holders_; }, holderRoles(), this),
      startupList_(
          [this]() -> const auto& { return startup_; }, startupRoles(), this) {
  trashAction = [this](const SecurityFinding& finding) {
    this->duplicatesWork_.trashSecurityItem(finding);
  };
  ProtectionState* group = &model.protection();
  for (auto signal : {&ProtectionState::protectionPhaseChanged, &ProtectionState::securityChanged,
                      &ProtectionState::postureChanged, &ProtectionState::healthChanged,
                      &ProtectionState::startupRowsChanged}) {
    connect(group, signal, this, &ProtectionViewModel::refresh);
  }
  refresh();
  minutes_.setActive(true, false);
}

void ProtectionViewModel::refresh() {
  const ProtectionState& group = protection_;
  const auto& security = group.security();
  const auto& posture = group.posture();
  const Phase phase = group.protectionPhase();

  switch (protectionPageState(security, posture, phase)) {
    case ProtectionPageState::intro:
      face_ = Face::Intro;
      break;
    case ProtectionPageState::checking:
      face_ = Face::Checking;
      break;
    case ProtectionPageState::report:
      face_ = Face::Report;
      break;
  }
  const Date now = services_.core ? services_.core->now() : std::chrono::system_clock::now();
  subtitle_ = protectionSubtitle(phase, now);
  checking_ = phase.isRunning();

  const std::vector<SecurityFinding> flagged = flaggedFindings(security);
  const std::vector<SecurityFinding> rest = everythingElse(security);
  const ProtectionHeadline headline = protectionHeadline(static_cast<int>(flagged.size()));
  headline_.title = headline.title;
  headline_.explanation = headline.explanation;
  headline_.happyFox = headline.happyFox;
  everythingElseTitle_ = quillbay::everythingElseTitle(static_cast<int>(rest.size()));

  std::vector<PostureTileRow> tiles;
  for (const auto& check : posture) tiles.push_back(postureTileRow(check));
  replace(postureList_, posture_, std::move(tiles));
  std::vector<SecurityRowRecord> rows;
  for (const auto& finding : flagged) rows.push_back(securityRowRecord(finding));
  replace(flaggedList_, flagged_, std::move(rows));
  rows.clear();
  for (const auto& finding : rest) rows.push_back(securityRowRecord(finding));
  replace(othersList_, others_, std::move(rows));

  const std::optional<HealthReport> health = group.health();
  hasHealth_ = health.has_value();
  std::vector<HolderRow> holders;
  advice_.clear();
  if (health) {
    for (const auto& holder : shownMemoryHolders(*health)) {
      holders.push_back({qtText(holder.name), bytesText(holder.bytes), qtText(holder.detail),
                         qtText(HealthReport::ollamaAdvice(holder))});
    }
    for (const auto& sentence : health->advice()) advice_.append(qtText(sentence));
  }
  replace(healthTileList_, healthTiles_, health ? healthTiles(*health) : std::vector<HealthTile>{});
  replace(holderList_, holders_, std::move(holders));

  startupSource_ = group.startupRows();
  startupSummary_ = quillbay::startupSummary(startupSource_);
  refreshStartup();

  // A finding that left the list no longer waits for the confirmation.
  if (confirm_ && std::none_of(security.begin(), security.end(), [this](const auto& finding) {
        return finding.id == confirm_->id;
      })) {
    confirm_.reset();
    emit confirmChanged();
  }
  emit changed();
}

void ProtectionViewModel::refreshStartup() {
  const int shown =
      visibleStartupRowCount(static_cast<int>(startupSource_.size()), showAllStartup_);
  std::vector<StartupRowRecord> rows;
  for (int i = 0; i < shown; ++i) {
    const StartupImpact::Row& row = startupSource_[static_cast<std::size_t>(i)];
    rows.push_back({qtText(StartupImpact::processName(row.item)), startupDetail(row),
                    row.usage.has_value(), startupUsageText(row), qtText(row.item.plist)});
  }
  replace(startupList_, startup_, std::move(rows));
}

void ProtectionViewModel::setShowAllStartup(bool value) {
  if (showAllStartup_ == value) return;
  showAllStartup_ = value;
  refreshStartup();
  emit changed();
}

bool ProtectionViewModel::showsShowAll() const {
  return showsShowAllButton(static_cast<int>(startupSource_.size()));
}

QString ProtectionViewModel::showAllTitle() const {
  return quillbay::showAllTitle(static_cast<int>(startupSource_.size()), showAllStartup_);
}

QString ProtectionViewModel::confirmTitle() const {
  return confirm_ ? trashConfirmation(*confirm_).title : QString();
}

QString ProtectionViewModel::confirmMessage() const {
  return confirm_ ? trashConfirmation(*confirm_).message : QString();
}

void ProtectionViewModel::check() {
  scanRun_.scanProtection();
}

void ProtectionViewModel::askToTrash(const QString& id) {
  for (const auto& finding : protection_.security()) {
    if (qtText(finding.id) != id) continue;
    confirm_ = finding;
    emit confirmChanged();
    return;
  }
}

void ProtectionViewModel::cancelTrash() {
  if (!confirm_) return;
  confirm_.reset();
  emit confirmChanged();
}

void ProtectionViewModel::confirmTrash() {
  if (!confirm_) return;
  const SecurityFinding finding = *confirm_;
  confirm_.reset();
  emit confirmChanged();
  if (trashAction) trashAction(finding);
}

void ProtectionViewModel::openSettings(const QString& url) {
  if (!parsesAsUrl(url.toStdString()) || !opensOnThisSystem(url)) return;
  QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

}  // namespace quillbay
