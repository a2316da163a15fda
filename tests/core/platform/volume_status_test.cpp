/*
 * Checks VolumeStatus in three ways: arithmetic on hand-made values, readings of the real file
 * system, and the trip through JSON. The arithmetic and JSON tests share one fixed date so that
 * whole objects can be compared. Readings are held against statvfs and df, with exact equality for
 * the total and a tolerance for free space.
 */
#include "core/platform/volume_status.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using std::chrono::system_clock;
using Opt = std::optional<std::int64_t>;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

Date fixedDate() {
  return *parseIso8601("2026-03-04T05:06:07Z");
}

// Free space moves while other processes write; readings taken moments apart are compared
// with room for that.
void expectClose(std::int64_t a, std::int64_t b, std::int64_t total) {
  // The room is 256 MiB or a fiftieth of the total, whichever is larger: 2 GiB on a 100 GiB disk,
  // 256 MiB on a 1 GiB one.
  const std::int64_t slack = std::max<std::int64_t>(256LL << 20, total / 50);
  EXPECT_LE(std::llabs(a - b), slack) << a << " vs " << b;
}

// Size and available bytes of the file system holding `path` as df(1) reports them.
std::optional<std::pair<std::int64_t, std::int64_t>> dfBytes(const std::string& path) {
  // The path is put between single quotes for the shell, so it must not contain one itself. The
  // -B1 option makes df print plain bytes, and -- ends the options.
  std::string command = "df -B1 --output=size,avail -- '" + path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // A df that is missing or fails shows up here as a non-zero exit status, since popen itself
  // succeeds as long as the shell starts.
  if (::pclose(pipe) != 0) return std::nullopt;
  std::istringstream lines(out);
  std::string header;
  std::getline(lines, header);
  std::int64_t size = 0, avail = 0;
  if (!(lines >> size >> avail)) return std::nullopt;
  return std::make_pair(size, avail);
}

TEST(VolumeStatus, FromValuesTakesTheLargerImportantValue) {
  struct Case {
    Opt total, available, important;
    // The braces fill total, free, availableForImportant and date in that order.
    std::optional<VolumeStatus> expected;
  };
  const Date d = fixedDate();
  const Case cases[] = {
      {1000, 400, 600, VolumeStatus{1000, 400, 600, d}},
      // Below free: raised to free.
      {1000, 400, 300, VolumeStatus{1000, 400, 400, d}},
      {1000, 400, std::nullopt, VolumeStatus{1000, 400, 400, d}},
      {0, 0, 0, VolumeStatus{0, 0, 0, d}},
      {std::nullopt, 400, 600, std::nullopt},
      {1000, std::nullopt, 600, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VolumeStatus::fromValues(c.total, c.available, c.important, d), c.expected);
  }
  EXPECT_EQ(VolumeStatus::fromValues(1000, 400, 300, d)->purgeable(), 0);
  // Purgeable is the important value less free: 650 - 400 = 250. Above, 300 is first raised to
  // 400, which leaves 0.
  EXPECT_EQ(VolumeStatus::fromValues(1000, 400, 650, d)->purgeable(), 250);
}

TEST(VolumeStatus, DerivedValues) {
  struct Case {
    VolumeStatus status;
    std::int64_t purgeable;
    // The used share is total less free over total: (200 - 50) / 200 = 0.75. It is not capped at
    // 1: with kMax and kMin the difference is about 2^64, which over 2^63 gives 2.0.
    double usedFraction;
  };
  const Date d = fixedDate();
  const Case cases[] = {
      {{200, 50, 80, d}, 30, 0.75},
      {{200, 200, 200, d}, 0, 0.0},
      {{0, 0, 0, d}, 0, 0.0},
      // Free above total counts as nothing used.
      {{100, 150, 150, d}, 0, 0.0},
      {{-5, 10, 10, d}, 0, 0.0},
      // Stored out of order: important below free never gives a negative purgeable.
      {{100, 60, 40, d}, 0, 0.4},
      // Extremes saturate rather than overflow.
      {{kMax, kMin, kMax, d}, kMax, 2.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.status.purgeable(), c.purgeable) << c.status.total << "/" << c.status.free;
    EXPECT_DOUBLE_EQ(c.status.usedFraction(), c.usedFraction)
        << c.status.total << "/" << c.status.free;
  }
}

TEST(VolumeStatus, ReservedBlocksAreNeitherUsedNorFree) {
  struct Case {
    std::int64_t total, free, reserved;
    double usedFraction;
  };
  // As df counts it: a disk of 1000 with 300 kept back and 200 free has 500 of 700 in use.
  const Case cases[] = {
      {1000, 200, 300, 500.0 / 700.0},
      {1000, 700, 300, 0.0},
      {1000, 0, 0, 1.0},
      // Nothing left for ordinary users at all reads as nothing used, never a division by 0.
      {1000, 0, 1000, 0.0},
      {1000, 0, -5, 1.0},
  };
  for (const Case& c : cases) {
    VolumeStatus status{c.total, c.free, c.free, fixedDate()};
    status.reserved = c.reserved;
    EXPECT_DOUBLE_EQ(status.usedFraction(), c.usedFraction) << c.total << "/" << c.free << "/"
                                                            << c.reserved;
  }
}

TEST(VolumeStatus, ReadsTheVolumeOfAFolderOrAFile) {
  test::TempHome home;
  const std::filesystem::path file = home.file("notes.txt", "hello");
  for (const std::filesystem::path& at : {home.tmp(), file}) {
    // The two clock readings bracket the call, so the status date has to fall between them.
    const auto before = system_clock::now();
    const std::optional<VolumeStatus> status = VolumeStatus::read(at);
    const auto after = system_clock::now();
    ASSERT_TRUE(status) << at;

    // The word struct is needed because statvfs is also the name of the function called below.
    struct statvfs info {};
    ASSERT_EQ(::statvfs(at.c_str(), &info), 0);
    // Both f_blocks and f_bavail count units of f_frsize, not of f_bsize.
    const auto blockSize = static_cast<std::int64_t>(info.f_frsize);
    EXPECT_EQ(status->total, static_cast<std::int64_t>(info.f_blocks) * blockSize);
    expectClose(status->free, static_cast<std::int64_t>(info.f_bavail) * blockSize, status->total);
    // Linux purges nothing on demand.
    EXPECT_EQ(status->availableForImportant, status->free);
    EXPECT_EQ(status->purgeable(), 0);
    EXPECT_GE(status->date, before);
    EXPECT_LE(status->date, after);
    EXPECT_GE(status->usedFraction(), 0.0);
    EXPECT_LE(status->usedFraction(), 1.0);
    // reservedBytes takes its own reading here, a moment after the first, hence the tolerance.
    expectClose(status->reserved, VolumeStatus::reservedBytes(at), status->total);
  }
}

TEST(VolumeStatus, AgreesWithDf) {
  test::TempHome home;
  const std::optional<VolumeStatus> status = VolumeStatus::read(home.tmp());
  ASSERT_TRUE(status);
  const auto df = dfBytes(home.tmp().string());
  if (!df) GTEST_SKIP() << "df is not available here";
  EXPECT_EQ(status->total, df->first);
  expectClose(status->free, df->second, status->total);
}

TEST(VolumeStatus, NoReadingForAMissingPath) {
  test::TempHome home;
  EXPECT_FALSE(VolumeStatus::read(home.path("no/such/folder")));
  EXPECT_FALSE(VolumeStatus::read(""));
}

TEST(VolumeStatus, ReadingsAtDifferentTimesDiffer) {
  VolumeStatus a{1000, 400, 400, fixedDate()};
  VolumeStatus b = a;
  EXPECT_EQ(a, b);
  // Equality takes in the date, so the same sizes read a second later compare unequal.
  b.date += std::chrono::seconds(1);
  EXPECT_NE(a, b);
}

TEST(VolumeStatus, EncodesFieldsInDeclarationOrderWithIsoDate) {
  // The 750 milliseconds show that encoding drops the fraction rather than rounding up to :08.
  const VolumeStatus status{994'662'584'320, 420'660'000'000, 426'500'000'000,
                            fixedDate() + std::chrono::milliseconds(750)};
  // ordered_json keeps keys as they were inserted, while plain json sorts them, so the order can
  // be seen with this type alone.
  const nlohmann::ordered_json ordered = status;
  EXPECT_EQ(ordered.dump(),
            R"({"total":994662584320,"free":420660000000,)"
            R"("availableForImportant":426500000000,"date":"2026-03-04T05:06:07Z"})");

  // The round trip keeps whole seconds only.
  VolumeStatus expected = status;
  expected.date = fixedDate();
  EXPECT_EQ(ordered.get<VolumeStatus>(), expected);
  const nlohmann::json sorted = status;
  EXPECT_EQ(sorted.get<VolumeStatus>(), expected);
}

TEST(VolumeStatus, DecodingNeedsEveryKeyAndAnIsoDate) {
  const auto valid = nlohmann::json::parse(
      R"({"total":10,"free":4,"availableForImportant":6,"date":"2026-03-04T05:06:07Z",)"
      R"("extra":true})");
  EXPECT_EQ(valid.get<VolumeStatus>(), (VolumeStatus{10, 4, 6, fixedDate()}));

  for (const char* key : {"total", "free", "availableForImportant", "date"}) {
    nlohmann::json missing = valid;
    missing.erase(key);
    EXPECT_THROW(missing.get<VolumeStatus>(), nlohmann::json::exception) << key;
  }
  // The values are near misses: a number in quotes, a fraction that must not be cut to 4, a null,
  // a date given as a number and one with a space in place of T.
  const std::pair<const char*, nlohmann::json> bad[] = {
      {"total", "10"},
      {"free", 4.5},
      {"availableForImportant", nullptr},
      {"date", 794'000'000.0},
      {"date", "2026-03-04 05:06:07"},
      {"total", std::uint64_t{18446744073709551615u}},  // would wrap to -1
  };
  for (const auto& [key, value] : bad) {
    nlohmann::json wrong = valid;
    wrong[key] = value;
    // This exception is the base class of the library's own errors, so a bad date has to be
    // reported through it as well.
    EXPECT_THROW(wrong.get<VolumeStatus>(), nlohmann::json::exception) << key << value;
  }
}

}  // namespace
}  // namespace quillbay
