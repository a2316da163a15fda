/*
 * Answers a view's questions about rows and roles from the subclass's size() and value(), and ends
 * each bracketed change of rows with a count notification.
 */
#include "Quillbay/base/record_list.h"

namespace quillbay {

RecordListModel::RecordListModel(std::vector<QByteArray> roles, QObject* parent)
    : QAbstractListModel(parent), roles_(std::move(roles)) {}

int RecordListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : size();
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  // Undoes the numbering of roleNames(): with three roles, Qt::UserRole + 1 to + 3 become columns
  // 0 to 2, while Qt::DisplayRole comes out negative and reads as an empty value.
  int column = role - Qt::UserRole - 1;
  if (!index.isValid() || index.row() >= size() || column < 0 ||
      column >= static_cast<int>(roles_.size())) {
    return {};
  }
  return value(index.row(), column);
}

QHash<int, QByteArray> RecordListModel::roleNames() const {
  QHash<int, QByteArray> names;
  for (std::size_t i = 0; i < roles_.size(); ++i) {
    names.insert(Qt::UserRole + 1 + static_cast<int>(i), roles_[i]);
  }
  return names;
}

void RecordListModel::endReplace() {
  endResetModel();
  emit countChanged();
}

void RecordListModel::endRemove() {
  endRemoveRows();
  emit countChanged();
}

void RecordListModel::endInsert() {
  endInsertRows();
  emit countChanged();
}

}  // namespace quillbay
