// A table of writes to one group of the App model and how many change notifications each
// must give: the observed-write rule, case by case.
#pragma once

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>
#include <vector>

namespace quillbay::testing {

template <class Group>
struct ObservedCase {
  const char* name;
  void (Group::*signal)();
  std::function<void()> write;
  int notifications;
};

template <class Group>
void expectObservedWrites(Group& group, const std::vector<ObservedCase<Group>>& cases) {
  for (const auto& c : cases) {
    QSignalSpy spy(&group, c.signal);
    c.write();
    EXPECT_EQ(spy.count(), c.notifications) << c.name;
  }
}

}  // namespace quillbay::testing
