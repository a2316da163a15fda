#include "Quillbay/base/record_list.h"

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

// A list field takes a whole new value by the observed rule: an equal list stays silent, a
// changed one rebuilds the views once; a field that announces every assignment rebuilds them
// every time.
TEST(AssignList, AnEqualListStaysSilentAChangedOneRebuildsTheViews) {
  std::vector<Line> field;
  RecordList<Line> list([&field]() -> const std::vector<Line>& { return field; },
                        {{"name", [](const Line& line) { return QVariant(line.name); }}});
  QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
  EXPECT_FALSE(assignList(list, field, std::vector<Line>{}));
  EXPECT_EQ(resets.count(), 0) << "an equal list stays silent";
  EXPECT_TRUE(assignList(list, field, lines({"node server.js"})));
  EXPECT_EQ(resets.count(), 1);
  ASSERT_EQ(list.rowCount(), 1);
  EXPECT_EQ(list.property("count"), 1);
  auto role = list.roleNames().key("name");
  EXPECT_EQ(list.data(list.index(0), role), "node server.js");
  EXPECT_FALSE(list.data(list.index(1), role).isValid());

  EXPECT_TRUE(assignListAlways(list, field, lines({"node server.js"})));
  EXPECT_TRUE(assignListAlways(list, field, lines({"node server.js"})));
  EXPECT_EQ(resets.count(), 3) << "announced on every assignment";
}

// As many records as before: only the rows that changed are told, in one span, and the
// views keep their rows (a minute's new "ago" must not drop the scroll or the focus).
TEST(AssignList, TheSameNumberOfRecordsTellsTheChangedRowsInPlace) {
  struct Case {
    const char* what;
    std::vector<Line> before, after;
    int first, last;
  } cases[] = {
      {"one row", lines({"a", "b", "c"}), lines({"a", "x", "c"}), 1, 1},
      {"the first and the last", lines({"a", "b", "c"}), lines({"x", "b", "y"}), 0, 2},
      {"a single record", lines({"a"}), lines({"x"}), 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<Line> field = c.before;
    RecordList<Line> list([&field]() -> const std::vector<Line>& { return field; },
                          {{"name", [](const Line& line) { return QVariant(line.name); }}});
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(assignList(list, field, std::vector<Line>(c.after))) << c.what;
    EXPECT_EQ(field, c.after) << c.what;
    EXPECT_EQ(resets.count(), 0) << c.what;
    ASSERT_EQ(changed.count(), 1) << c.what;
    EXPECT_EQ(changed[0][0].toModelIndex().row(), c.first) << c.what;
    EXPECT_EQ(changed[0][1].toModelIndex().row(), c.last) << c.what;
  }
}

// Rows that only leave or only arrive are told one by one, so a view animates just them; as
// many rows as before change in place; anything else rebuilds the views, and an equal list
// stays silent.
TEST(AssignListByRow, TellsLeavingAndArrivingRowsOneByOne) {
  struct Case {
    const char* what;
    std::vector<Line> before;
    std::vector<Line> after;
    std::vector<int> removed;   // rows, in the order they were told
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
      {"a row changed in place", lines({"a", "b"}), lines({"a", "x"}), {}, {}, 0, true},
      {"one left and one changed", lines({"a", "b", "c"}), lines({"a", "x"}), {}, {}, 1, true},
      {"reordered in place", lines({"a", "b"}), lines({"b", "a"}), {}, {}, 0, true},
      {"reordered and one more", lines({"a", "b"}), lines({"b", "a", "c"}), {}, {}, 1, true},
  };
  for (auto& c : cases) {
    std::vector<Line> field = c.before;
    RecordList<Line> list([&field]() -> const std::vector<Line>& { return field; },
                          {{"name", [](const Line& line) { return QVariant(line.name); }}});
    std::vector<int> removed, inserted;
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
