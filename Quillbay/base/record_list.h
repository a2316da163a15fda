// Lists of records as QML repeats them: one row per record, the record's fields as named
// roles. A RecordList views a vector its group owns; the group calls reset() whenever it
// announces a change of that vector, so the list follows the observed-write rule (an equal
// list stays silent). Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMetaEnum>
#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/platform/dates.h"

namespace quillbay {

class RecordListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a list of the App model")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  int count() const { return size(); }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Around a replacement of the rows: every view rebuilds.
  void beginReplace() { beginResetModel(); }
  void endReplace();
  // Around the removal or the insertion of the one row `row`: views keep their other rows
  // (and can animate the one that leaves or enters).
  void beginRemove(int row) { beginRemoveRows({}, row, row); }
  void endRemove();
  void beginInsert(int row) { beginInsertRows({}, row, row); }
  void endInsert();
  // After rows `first` to `last` took new values in place: views keep their rows.
  void rowsChanged(int first, int last) { emit dataChanged(index(first), index(last)); }

 signals:
  void countChanged();

 protected:
  RecordListModel(std::vector<QByteArray> roles, QObject* parent);
  virtual int size() const = 0;
  // The value of role `role` (0-based, in the order of the names) of row `row`.
  virtual QVariant value(int row, int role) const = 0;

 private:
  std::vector<QByteArray> roles_;
};

// The roles of a record type: each a name and how to read it from a record. The one list
// gives both the names QML's delegates declare and the values, in the same order.
template <class Record>
using RecordRole = std::pair<QByteArray, std::function<QVariant(const Record&)>>;
template <class Record>
using RecordRoles = std::vector<RecordRole<Record>>;

// The role `name` that reads `field` of a record as it is; an enum field reads as its number,
// which QML compares with the enum's registered values.
template <class Record, class Field>
RecordRole<Record> fieldRole(const char* name, Field Record::*field) {
  return {name, [field](const Record& record) {
            if constexpr (std::is_enum_v<Field>) {
              return QVariant(static_cast<int>(record.*field));
            } else if constexpr (std::is_constructible_v<QVariant, const Field&>) {
              return QVariant(record.*field);
            } else {
              return QVariant::fromValue(record.*field);
            }
          }};
}

template <class Record>
class RecordList final : public RecordListModel {
 public:
  using Source = std::function<const std::vector<Record>&()>;

  RecordList(Source source, const RecordRoles<Record>& roles, QObject* parent = nullptr)
      : RecordListModel(names(roles), parent), source_(std::move(source)) {
    for (const auto& role : roles) readers_.push_back(role.second);
  }

 protected:
  int size() const override { return static_cast<int>(source_().size()); }
  QVariant value(int row, int role) const override {
    return readers_[static_cast<std::size_t>(role)](source_()[static_cast<std::size_t>(row)]);
  }

 private:
  static std::vector<QByteArray> names(const RecordRoles<Record>& roles) {
    std::vector<QByteArray> list;
    for (const auto& role : roles) list.push_back(role.first);
    return list;
  }

  Source source_;
  std::vector<std::function<QVariant(const Record&)>> readers_;
};

// The role names of a list model whose roles are the Q_ENUM `Role` (enumerators from
// Qt::UserRole + 1 on): each enumerator's own name, so the enum is the one list that both
// data() and QML's delegates go by.
template <class Role>
QHash<int, QByteArray> roleNamesOf() {
  const QMetaEnum roles = QMetaEnum::fromType<Role>();
  QHash<int, QByteArray> names;
  for (int i = 0; i < roles.keyCount(); ++i) names.insert(roles.value(i), roles.key(i));
  return names;
}

// Whether `part` is `whole` with some records left out, the rest in the same order.
template <class T>
bool isSubsequence(const std::vector<T>& part, const std::vector<T>& whole) {
  std::size_t at = 0;
  for (const T& record : whole) {
    if (at < part.size() && part[at] == record) ++at;
  }
  return at == part.size();
}

// Stores `value` in a list field by the observed rule; true when the field's observers are
// to be told. As many records as before are told as the rows that changed (a minute's new
// "ago" keeps the views, their scroll and focus); any other change rebuilds the views.
template <class T>
bool assignList(RecordListModel& list, std::vector<T>& field, std::vector<T>&& value) {
  if (field == value) {
    field = std::move(value);
    return false;
  }
  if (field.size() == value.size()) {
    std::size_t first = 0, last = value.size() - 1;
    while (field[first] == value[first]) ++first;
    while (field[last] == value[last]) --last;
    field = std::move(value);
    list.rowsChanged(static_cast<int>(first), static_cast<int>(last));
    return true;
  }
  list.beginReplace();
  field = std::move(value);
  list.endReplace();
  return true;
}

// As assignList, but a change that only drops records, or only adds them, the others kept
// equal and in order, is told row by row, so a view can animate the rows that leave or
// enter; as many records as before are told in place; any other change rebuilds the views.
template <class T>
bool assignListByRow(RecordListModel& list, std::vector<T>& field, std::vector<T>&& value) {
  if (field == value || field.size() == value.size()) {
    return assignList(list, field, std::move(value));
  }
  if (value.size() < field.size() && isSubsequence(value, field)) {
    // From the end, so the rows still to check keep their places.
    std::size_t kept = value.size();
    for (std::size_t row = field.size(); row-- > 0;) {
      if (kept > 0 && field[row] == value[kept - 1]) {
        --kept;
        continue;
      }
      list.beginRemove(static_cast<int>(row));
      field.erase(field.begin() + static_cast<std::ptrdiff_t>(row));
      list.endRemove();
    }
    if (field == value) return true;
  }
  if (value.size() > field.size() && isSubsequence(field, value)) {
    for (std::size_t row = 0; row < value.size(); ++row) {
      if (row < field.size() && field[row] == value[row]) continue;
      list.beginInsert(static_cast<int>(row));
      field.insert(field.begin() + static_cast<std::ptrdiff_t>(row), value[row]);
      list.endInsert();
    }
    if (field == value) return true;
  }
  list.beginReplace();
  field = std::move(value);
  list.endReplace();
  return true;
}

// As assignList for the fields that notify on every assignment; always true.
template <class T>
bool assignListAlways(RecordListModel& list, T& field, T&& value) {
  list.beginReplace();
  field = std::move(value);
  list.endReplace();
  return true;
}

// Role values from the core's types.
inline QVariant roleText(const std::string& text) {
  return QString::fromStdString(text);
}
inline QVariant roleDate(Date date) {
  return QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count(),
      Qt::UTC);
}

}  // namespace quillbay
