/*
 * Pins the answer of the disk-status shortcut: a sentence with free and total size, followed by a
 * forecast when the history supports one. History goes through the forecast, whose optional result
 * is handed to the text together with the volume; either may be absent.
 */
#include "Quillbay/views/disk/disk_status_text.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

using std::chrono::hours;

const Date kStatusNow = dateFromSecondsSince1970(1'800'000'000);
// 500 GB in total with 200 GB free, matching the last reading of the history below.
const VolumeStatus kVolume{500'000'000'000, 200'000'000'000, 200'000'000'000, kStatusNow};

std::string sizes() {
  return ByteFormat::string(200'000'000'000) + " free of " + ByteFormat::string(500'000'000'000);
}

// Ten days of readings twelve hours apart, losing 2 GB a day.
std::vector<FreePoint> shrinkingHistory() {
  std::vector<FreePoint> history;
  // Free space falls by 1 GB per twelve-hour step, from 220 GB at i = 20 to 200 GB at i = 0.
  for (int i = 20; i >= 0; --i) {
    history.push_back(
        {kStatusNow - hours(12 * i), 200'000'000'000 + i * 1'000'000'000LL, 500'000'000'000});
  }
  return history;
}

TEST(DiskStatusText, SizesAndTheForecastSentenceWithoutTrailingSpace) {
  const auto forecast = diskStatusForecast(shrinkingHistory(), kStatusNow);
  ASSERT_TRUE(forecast);
  EXPECT_EQ(forecast->threshold, kDiskStatusThreshold);
  EXPECT_LT(forecast->bytesPerDay, 0);
  const auto answer = diskStatusText(kVolume, forecast);
  EXPECT_EQ(answer.dialog.toStdString(), sizes() + ". " + forecast->summary());
  // With a reading present, value and dialog carry the same text.
  EXPECT_EQ(answer.value, answer.dialog);
  EXPECT_FALSE(answer.dialog.endsWith(' '));
}

TEST(DiskStatusText, WithoutAForecastEndsWithTheFullStop) {
  struct Case {
    const char* behaviour;
    std::vector<FreePoint> history;
  } cases[] = {
      {"empty history", {}},
      {"too few points", {{kStatusNow - hours(48), 1, 2}, {kStatusNow, 1, 2}}},
  };
  for (const auto& c : cases) {
    const auto forecast = diskStatusForecast(c.history, kStatusNow);
    EXPECT_FALSE(forecast) << c.behaviour;
    const auto answer = diskStatusText(kVolume, forecast);
    EXPECT_EQ(answer.dialog.toStdString(), sizes() + ".") << c.behaviour;
    EXPECT_EQ(answer.value, answer.dialog) << c.behaviour;
  }
}

// A missing volume is answered in words rather than with zero sizes.
TEST(DiskStatusText, NoReadingIsUnknown) {
  const auto answer = diskStatusText(std::nullopt, std::nullopt);
  EXPECT_EQ(answer.value, "Unknown");
  EXPECT_EQ(answer.dialog, "Couldn't read the disk.");
}

TEST(DiskStatusText, SamplesKeepStoredOrderAndFreeBytes) {
  // The later reading stands first and must stay there, so the conversion may not sort.
  const std::vector<FreePoint> history = {{kStatusNow, 5, 100}, {kStatusNow - hours(1), 7, 100}};
  const auto samples = diskStatusSamples(history);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].date, kStatusNow);
  EXPECT_EQ(samples[0].free, 5);
  EXPECT_EQ(samples[1].date, kStatusNow - hours(1));
  EXPECT_EQ(samples[1].free, 7);
}

}  // namespace
}  // namespace quillbay
