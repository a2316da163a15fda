// The sidebar's rows as a list model: one row per SidebarSection, in order, with its title,
// symbol, tint, live badge and pages. The badges follow the scan, apps, duplicates and
// protection groups; a row whose badge changed announces it, an equal badge stays silent.
// Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <array>

#include "Quillbay/views/sidebar/sidebar_state.h"

namespace quillbay {

class AppModel;

class SidebarModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the App model's sidebar")

 public:
  // SidebarBadge::Kind as QML reads it.
  enum BadgeKind { NoBadge, Spinner, Size, Growth, Count };
  Q_ENUM(BadgeKind)

  enum Role {
    SectionRole = Qt::UserRole + 1,  // the section's raw value
    TitleRole,
    SymbolRole,
    TintTopRole,     // the two colours of the section's first page
    TintBottomRole,
    BadgeKindRole,
    BadgeTextRole,
    PagesRole,  // the raw values of the section's pages, in order
  };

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

}  // namespace quillbay
