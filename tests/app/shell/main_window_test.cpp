// Which window is the main one: the first normal window titled or named as it, never a
// panel (a tool window such as the pill).
#include "Quillbay/shell/main_window.h"

#include <gtest/gtest.h>

#include <QWindow>

namespace quillbay {
namespace {

TEST(MainWindowLookup, TakesTheFirstNormalWindowNamedMain) {
  QWindow settings;
  settings.setTitle("Quillbay Settings");
  QWindow pill;
  pill.setFlags(Qt::Tool);
  pill.setTitle("Quillbay");
  EXPECT_EQ(MainWindow::find(), nullptr);

  QWindow byTitle;
  byTitle.setTitle("Quillbay");
  EXPECT_EQ(MainWindow::find(), &byTitle);

  QWindow byName;
  byName.setObjectName("main");
  auto* found = MainWindow::find();
  EXPECT_TRUE(found == &byTitle || found == &byName);
  EXPECT_FALSE(MainWindow::isPanel(byName));
  EXPECT_TRUE(MainWindow::isPanel(pill));
}

}  // namespace
}  // namespace quillbay
