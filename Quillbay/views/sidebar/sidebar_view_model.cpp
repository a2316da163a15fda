/*
 * Keeps one stored badge per section in step with the model and serves the rows to QML. Each
 * watched signal leads to one refresh over all sections, which stores the badges that differ and
 * announces their rows; data() then reads the stored badge instead of working it out. Titles,
 * symbols, tints and pages are looked up on request. The disk meter stores nothing: it is computed
 * on each read, and its signal tells QML to read again.
 */
#include "Quillbay/views/sidebar/sidebar_view_model.h"

#include <QColor>
#include <QStringList>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/base/record_list.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/views/page_tints.h"

namespace quillbay {

SidebarModel::SidebarModel(const AppModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model) {
  auto refresh = [this] { refreshBadges(); };
  const auto& scan = model.scan();
  // The braced list compiles only while these signals share one pointer type; a ScanState signal
  // with different parameters needs a connect of its own.
  for (auto signal : {&ScanState::scanPhaseChanged, &ScanState::artifactPhaseChanged,
                      &ScanState::deepPhaseChanged, &ScanState::findingsChanged,
                      &ScanState::artifactsChanged, &ScanState::grewChanged}) {
    // Passing this as the context ends the connection when the list is destroyed, so the lambda
    // never runs on a dead object.
    connect(&scan, signal, this, refresh);
  }
  connect(&model.apps(), &AppsState::appsPhaseChanged, this, refresh);
  connect(&model.duplicates(), &DuplicatesState::dupPhaseChanged, this, refresh);
  connect(&model.protection(), &ProtectionState::protectionPhaseChanged, this, refresh);
  connect(&model.protection(), &ProtectionState::securityChanged, this, refresh);
  // A sidebar made later (a reopened main window) starts from the badges as they stand.
  refreshBadges();
}

int SidebarModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is itself a row and has no children.
  return parent.isValid() ? 0 : static_cast<int>(SectionInfo::allCases().size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  auto section = SectionInfo::allCases()[static_cast<std::size_t>(index.row())];
  // A role outside the enum, such as Qt::DisplayRole (0), matches no case and ends at the empty
  // QVariant below.
  switch (static_cast<Role>(role)) {
    case Role::section:
      return qtText(SectionInfo::rawValue(section));
    case Role::title:
      return qtText(sectionTitle(section));
    case Role::symbol:
      return qtText(sectionSymbol(section));
    case Role::tintTop:
      return sectionTint(section)[0];
    case Role::tintBottom:
      return sectionTint(section)[1];
    case Role::badgeKind:
      return static_cast<int>(badge(section).kind);
    case Role::badgeText:
      return QString::fromStdString(badge(section).text);
    case Role::pages: {
      QStringList pages;
      for (auto page : SectionInfo::pages(section)) pages << qtText(PageInfo::rawValue(page));
      return pages;
    }
  }
  return {};
}

QHash<int, QByteArray> SidebarModel::roleNames() const {
  return roleNamesOf<Role>();
}

int SidebarModel::rowOf(const QString& sectionName) const {
  auto section = SectionInfo::fromRawValue(sectionName.toStdString());
  // The enum value doubles as the row number, so the enumerators must count from 0 in the order of
  // allCases().
  return section ? static_cast<int>(*section) : -1;
}

const SidebarBadge& SidebarModel::badge(SidebarSection section) const {
  // The section's value is the index into four slots and is not checked; a fifth section needs a
  // larger array.
  return badges_[static_cast<std::size_t>(section)];
}

void SidebarModel::refreshBadges() {
  for (auto section : SectionInfo::allCases()) {
    auto fresh = sidebarBadge(model_, section);
    auto& held = badges_[static_cast<std::size_t>(section)];
    if (fresh == held) continue;
    // The badge is stored before the signal goes out, because a view may call data() while
    // dataChanged is being delivered.
    held = std::move(fresh);
    auto row = index(static_cast<int>(section));
    emit dataChanged(row, row,
                     {static_cast<int>(Role::badgeKind), static_cast<int>(Role::badgeText)});
  }
}

SidebarViewModel::SidebarViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent), disk_(model.disk()), rows_(model) {
  connect(&model.disk(), &DiskState::volumeChanged, this, &SidebarViewModel::meterChanged);
}

DiskMeterState SidebarViewModel::meter() const {
  // Without a reading this is a default state, whose visible is false.
  return diskMeterState(disk_.volume()).value_or(DiskMeterState{});
}

}  // namespace quillbay
