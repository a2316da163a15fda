// The sidebar's view model, the object Sidebar.qml creates: its rows (one per SidebarSection,
// in order, with title, symbol, tint, live badge and pages) and its disk meter. The badges
// follow the scan, apps, duplicates and protection groups; a row whose badge changed
// announces it, an equal badge stays silent. The meter follows the disk's reading.
// Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <array>

#include "Quillbay/views/page_view_model.h"
#include "Quillbay/views/sidebar/sidebar_rules.h"

namespace quillbay {

// The rows, as a list model.
class SidebarModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the sidebar view model's rows")
  // The badge's kinds (sidebar_rules.h), read in QML as SidebarModel.Spinner and the like.
  QML_EXTENDED_NAMESPACE(quillbay::SidebarBadges)

 public:
  // The roles, named as QML's delegates name them (roleNamesOf).
  enum class Role {
    section = Qt::UserRole + 1,  // the section's raw value
    title,
    symbol,
    tintTop,  // the two colours of the section's first page
    tintBottom,
    badgeKind,
    badgeText,
    pages,  // the raw values of the section's pages, in order
  };
  Q_ENUM(Role)

  explicit SidebarModel(const AppModel& model, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The row of a section's raw value; -1 for an unknown one.
  Q_INVOKABLE int rowOf(const QString& sectionName) const;

  const SidebarBadge& badge(SidebarSection section) const;

 private:
  void refreshBadges();

  const AppModel& model_;
  std::array<SidebarBadge, 4> badges_;
};

// (The base is named in full: QML's type registration reads the name as written.)
class SidebarViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The rows, one per section, in order.
  Q_PROPERTY(quillbay::SidebarModel* rows READ rowsModel CONSTANT)
  // What the disk meter draws, worked out from the reading; not visible without one.
  Q_PROPERTY(quillbay::DiskMeterState meter READ meter NOTIFY meterChanged)

 public:
  explicit SidebarViewModel(QObject* parent = nullptr)
      : SidebarViewModel(AppModel::forQml(), parent) {}
  explicit SidebarViewModel(AppModel& model, QObject* parent = nullptr);

  SidebarModel& rows() { return rows_; }
  DiskMeterState meter() const;

 signals:
  void meterChanged();

 private:
  DiskState& disk_;

  SidebarModel* rowsModel() { return &rows_; }

  SidebarModel rows_;
};

}  // namespace quillbay
