/*
 * Runs assignListByRow over a table of before and after lists and checks what a view on the model
 * would be told. For each case a RecordList reads its rows from a local vector, the removal,
 * insertion and reset signals are recorded while the new list is assigned, and then the signals,
 * the return value and the final rows are compared.
 */
#include "Quillbay/model/record_list.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace quillbay {
namespace {

struct Line {
  QString name;
  bool operator==(const Line&) const = default;
};

std::vector<Line> lines(std::initializer_list<const char*> names) {
  std::vector<Line> out;
  for (const char* name : names) out.push_back({name});
  return out;
}

// Rows that only leave or only arrive are told one by one, so a view animates just them;
// anything else rebuilds the views, and an equal list stays silent.
TEST(AssignListByRow, TellsLeavingAndArrivingRowsOneByOne) {
  struct Case {
    const char* what;
    std::vector<Line> before;
    std::vector<Line> after;
    // Removals go from the back, so the rows still to be removed keep their numbers: a, b, c, d to
    // b, d tells row 2 (c), then row 0 (a).
    std::vector<int> removed;   // rows, in the order they were told
    // Insertions go from the front, numbered in the growing list: b to a, b, c tells 0 for a, then
    // 2 for c, as b has moved to 1.
    std::vector<int> inserted;  // rows, in the order they were told
    int resets;
    bool told;
  } cases[] = {
      {"equal", lines({"a", "b"}), lines({"a", "b"}), {}, {}, 0, false},
      {"one leaves from the middle", lines({"a", "b", "c"}), lines({"a", "c"}), {1}, {}, 0, true},
      {"two leave, the last first", lines({"a", "b", "c", "d"}), lines({"b", "d"}), {2, 0}, {}, 0,
       true},
      {"all leave", lines({"a", "b"}), {}, {1, 0}, {}, 0, true},
      {"one arrives on top", lines({"b", "c"}), lines({"a", "b", "c"}), {}, {0}, 0, true},
      {"two arrive", lines({"b"}), lines({"a", "b", "c"}), {}, {0, 2}, 0, true},
      {"a row changed", lines({"a", "b"}), lines({"a", "x"}), {}, {}, 1, true},
      {"one left and one changed", lines({"a", "b", "c"}), lines({"a", "x"}), {}, {}, 1, true},
      {"reordered", lines({"a", "b"}), lines({"b", "a"}), {}, {}, 1, true},
  };
  for (auto& c : cases) {
    std::vector<Line> field = c.before;
    RecordList<Line> list([&field]() -> const std::vector<Line>& { return field; },
                          {{"name", [](const Line& line) { return QVariant(line.name); }}});
    std::vector<int> removed, inserted;
    // Only the first row of a signal is kept, so two rows told as one range would give one entry
    // and fail.
    QObject::connect(&list, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int) { removed.push_back(first); });
    QObject::connect(&list, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int) { inserted.push_back(first); });
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    EXPECT_EQ(assignListByRow(list, field, std::vector<Line>(c.after)), c.told) << c.what;
    EXPECT_EQ(field, c.after) << c.what;
    EXPECT_EQ(removed, c.removed) << c.what;
    EXPECT_EQ(inserted, c.inserted) << c.what;
    EXPECT_EQ(resets.count(), c.resets) << c.what;
    ASSERT_EQ(list.rowCount(), static_cast<int>(c.after.size())) << c.what;
  }
}

}  // namespace
}  // namespace quillbay
