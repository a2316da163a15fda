/*
 * Checks what is shown during and after a clean: the face for a phase, the printed percent and
 * seconds, and the figures, mood and failure lines drawn from a CleanReport. Reports are filled by
 * hand and passed straight to the rule functions, so no real clean runs. The failure tests share a
 * fixture that sets a display home, because their lines shorten paths with it.
 */
#include "Quillbay/views/sheets/clean_result.h"

#include <gtest/gtest.h>

#include "core/vocabulary/byte_format.h"
#include "core/scan/item_labels.h"

namespace quillbay {
namespace {

QString bytes(std::int64_t value) {
  return QString::fromStdString(ByteFormat::string(value));
}

std::vector<QString> titles(const std::vector<ResultFigure>& figures) {
  std::vector<QString> out;
  for (const auto& figure : figures) out.push_back(figure.title);
  return out;
}

TEST(CleanResult, FaceFollowsThePhase) {
  EXPECT_EQ(cleanSheetFace(Phase::idle()), CleanSheetFace::confirmation);
  EXPECT_EQ(cleanSheetFace(Phase::running(0.5, "Demo — pretending to clean")),
            CleanSheetFace::cleaning);
  EXPECT_EQ(cleanSheetFace(Phase::done(Date{})), CleanSheetFace::result);
}

// Cutting off the fraction keeps 0.999 at 99%, so 100% has to wait for 1.0. Missing progress gives
// empty text, which is not the same as 0%.
TEST(CleanResult, PercentIsTruncated) {
  struct Case {
    std::optional<double> progress;
    QString text;
  } cases[] = {{std::nullopt, ""}, {0.423, "42%"}, {0.999, "99%"}, {1.0, "100%"}, {0.0, "0%"}};
  for (const auto& c : cases) EXPECT_EQ(cleanPercentText(c.progress), c.text);
}

// Removed is the estimate minus what went to the Trash: 5,000,000 − 2,000,000 = 3,000,000. The
// Trash figure takes second place and pushes the free-space figure to index 2.
TEST(CleanResult, ThreeFiguresOrFourWithTheTrash) {
  CleanReport plain;
  plain.estimated = 5'000'000;
  plain.verified = 0;
  plain.duration = 3.46;
  EXPECT_EQ(resultFigures(plain), (std::vector<ResultFigure>{{"Removed", bytes(5'000'000)},
                                                             {"Free space changed", "+0 KB"},
                                                             {"Took", "3.5 s"}}));

  CleanReport trashed = plain;
  trashed.movedToTrash = 2'000'000;
  trashed.verified = -3'000'000;
  const auto figures = resultFigures(trashed);
  EXPECT_EQ(titles(figures),
            (std::vector<QString>{"Removed", "In the Trash", "Free space changed", "Took"}));
  EXPECT_EQ(figures[0].value, bytes(3'000'000));
  EXPECT_EQ(figures[1].value, bytes(2'000'000));
  // A loss is printed as a true minus sign, not a hyphen, before the absolute size; a change of
  // zero carries a plus.
  EXPECT_EQ(figures[2].value, QString("−") + bytes(3'000'000));

  // The Trash took more than the estimate: "Removed" never goes negative.
  CleanReport over = plain;
  // 5,000,000 − 9,000,000 would be −4,000,000, so the figure is held at 0.
  over.movedToTrash = 9'000'000;
  EXPECT_EQ(resultFigures(over)[0].value, "0 KB");
}

TEST(CleanResult, TookHasOneRoundedDecimal) {
  // 0.05001 lies just past the halfway point, so it rounds up to 0.1 without resting on how ties
  // are broken.
  struct Case {
    double seconds;
    QString text;
  } cases[] = {{3.46, "3.5 s"}, {0, "0.0 s"}, {12.04, "12.0 s"}, {0.05001, "0.1 s"}};
  for (const auto& c : cases) EXPECT_EQ(tookText(c.seconds), c.text);
}

// Nothing cleared and something left behind is no happy ending; anything cleared is.
TEST(CleanResult, TheFoxIsHappyOnlyWhenSomethingCameBackOrNothingFailed) {
  struct Case {
    const char* behaviour;
    std::int64_t estimated;
    bool failure;
    bool refusal;
    QString mood;
  } cases[] = {
      {"cleared without trouble", 5'000, false, false, "happy"},
      {"cleared with a failure", 5'000, true, false, "happy"},
      {"nothing to clean", 0, false, false, "happy"},
      {"nothing cleared, a failure", 0, true, false, "idle"},
      {"nothing cleared, a refusal", 0, false, true, "idle"},
  };
  // The idle mood needs both an estimate of 0 and a failure or refusal; 5,000 bytes cleared
  // outweigh a failure.
  for (const auto& c : cases) {
    CleanReport report;
    report.estimated = c.estimated;
    if (c.failure) report.failures["/home/u/a"] = "The Trash can't be written: Permission denied";
    if (c.refusal) report.refused["/home/u/b"] = "In use";
    EXPECT_EQ(resultFoxMood(report), c.mood) << c.behaviour;
  }
}

// The display home is set through a free function and outlives the test object, so TearDown clears
// it before other tests run.
class CleanResultFailures : public ::testing::Test {
 protected:
  void SetUp() override { setDisplayHome("/home/u"); }
  void TearDown() override { setDisplayHome(std::nullopt); }
};

// /home/u/a is in both maps and yields one line, with the failure's reason. /opt/c lies outside
// the display home and keeps its full path.
TEST_F(CleanResultFailures, FailuresWinAndLinesAreSortedById) {
  CleanReport report;
  report.failures = {{"/home/u/b", "Permission denied"}, {"/home/u/a", "Busy"}};
  report.refused = {{"/home/u/a", "In use"}, {"/opt/c", "Outside your home folder"}};
  EXPECT_EQ(failureLines(report),
            (std::vector<FailureLine>{{"/home/u/a", "~/a — Busy"},
                                      {"/home/u/b", "~/b — Permission denied"},
                                      {"/opt/c", "/opt/c — Outside your home folder"}}));
}

TEST_F(CleanResultFailures, TitleCountsFailuresAndRefusals) {
  CleanReport none;
  EXPECT_EQ(failureTitle(none), std::nullopt);
  EXPECT_TRUE(failureLines(none).empty());

  CleanReport one;
  one.refused = {{"/home/u/x", "In use"}};
  EXPECT_EQ(failureTitle(one), QString("1 item couldn't be removed"));

  CleanReport three;
  three.failures = {{"/home/u/z", "Busy"}, {"/home/u/a", "Busy"}};
  three.refused = {{"/home/u/m", "In use"}};
  EXPECT_EQ(failureTitle(three), QString("3 items couldn't be removed"));
  const auto lines = failureLines(three);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].id, "/home/u/a");
  EXPECT_EQ(lines[1].id, "/home/u/m");
  EXPECT_EQ(lines[2].id, "/home/u/z");
}

}  // namespace
}  // namespace quillbay
