/*
 * Pins where the tray panel opens for a given item rectangle and available area. The tests are
 * pure geometry on fixed numbers, so they need no window or screen.
 */
#include "Quillbay/views/tray/tray_panel_placement.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

TEST(TrayPanelPlacement, BesideTheItemOrTopRight) {
  // A 1920 × 1200 screen with a 28-point panel along the top.
  const QRectF available(0, 28, 1920, 1172);
  // For the top bar item the centre is 1000 + 12 = 1012, so the left edge is 1012 - 160 = 852. The
  // top is the item's bottom, 26, plus a gap of 6, which gives 32.
  const QSizeF panel(320, 400);
  struct Case {
    const char* behaviour;
    std::optional<QRectF> item;
    QRectF rect;
  } cases[] = {
      {"no tray position", std::nullopt, {1920 - 6 - 320, 28 + 6, 320, 400}},
      {"an empty position counts as none", QRectF(), {1594, 34, 320, 400}},
      {"item in the top bar: below it, centred", QRectF(1000, 2, 24, 24), {852, 32, 320, 400}},
      {"item near the right edge: kept inside", QRectF(1890, 2, 24, 24), {1600, 32, 320, 400}},
      {"item near the left edge: kept inside", QRectF(4, 2, 24, 24), {0, 32, 320, 400}},
      {"item in a bottom bar: above it",
       QRectF(1000, 1176, 24, 24),
       {852, 1176 - 6 - 400, 320, 400}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trayPanelRect(panel, c.item, available), c.rect) << c.behaviour;
  }
}

TEST(TrayPanelPlacement, APanelTallerThanTheAreaKeepsItsTopInside) {
  const QRectF available(0, 0, 800, 300);
  EXPECT_EQ(trayPanelRect({320, 400}, std::nullopt, available), QRectF(474, 0, 320, 400));
}

}  // namespace
}  // namespace quillbay
