/*
 * Checks the text beside the tray icon: free bytes become whole decimal gigabytes, and the text is
 * empty when it is turned off or there is no reading.
 */
#include "Quillbay/views/tray/menu_bar_label.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

// Both free figures get the same number, so these cases hold whichever of the two the label reads.
VolumeStatus freeBytes(std::int64_t free) {
  return {500'000'000'000, free, free, {}};
}

TEST(MenuBarLabel, FreeSpaceInWholeGigabytesHalvesAwayFromZero) {
  struct Case {
    std::int64_t free;
    const char* text;
  } cases[] = {
      {123'456'789'012, "123 GB"},    {499'999'999, "0 GB"},   {500'000'000, "1 GB"},
      {1'500'000'000, "2 GB"},        {1'499'999'999, "1 GB"}, {0, "0 GB"},
      {2'000'000'000'000, "2000 GB"},  // no grouping
  };
  for (const auto& c : cases) {
    EXPECT_EQ(menuBarFreeText(true, freeBytes(c.free)).toStdString(), c.text) << c.free;
  }
}

TEST(MenuBarLabel, IconAloneWhenTurnedOffOrWithoutAReading) {
  EXPECT_TRUE(menuBarFreeText(false, freeBytes(123'456'789'012)).isEmpty());
  EXPECT_TRUE(menuBarFreeText(true, std::nullopt).isEmpty());
}

}  // namespace
}  // namespace quillbay
