#include "Quillbay/theme/path_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbay {
namespace {

using PipArt::PathCommand;

// A path's elements as text: "M10,20 L30,40 C…" with curve data folded into the curve.
std::string describe(const QPainterPath& path) {
  std::string out;
  for (int i = 0; i < path.elementCount(); ++i) {
    const auto& e = path.elementAt(i);
    if (!out.empty()) out += ' ';
    switch (e.type) {
      case QPainterPath::MoveToElement:
        out += 'M';
        break;
      case QPainterPath::LineToElement:
        out += 'L';
        break;
      case QPainterPath::CurveToElement:
        out += 'C';
        break;
      case QPainterPath::CurveToDataElement:
        out += 'd';
        break;
    }
    out += QString::number(e.x).toStdString() + ',' + QString::number(e.y).toStdString();
  }
  return out;
}

TEST(PathString, ParsesTheStringsOfTheDrawings) {
  struct Case {
    std::string text;
    std::vector<PathCommand> commands;
    std::string elements;  // with ox = oy = 0 and u = 2
  } cases[] = {
      {"M10 20 L30 40 50 60 Z",
       {{'M', {10, 20}}, {'L', {30, 40, 50, 60}}, {'Z', {}}},
       "M10,20 L30,40 L50,60 L10,20"},
      {"M10,20L-5-5", {{'M', {10, 20}}, {'L', {-5, -5}}}, "M10,20 L-5,-5"},
      // Five numbers are not a whole cubic: nothing is added.
      {"C1 2 3 4 5", {{'C', {1, 2, 3, 4, 5}}}, ""},
      // One quadratic curve (stored as a cubic); the last three numbers are ignored.
      {"Q1 2 3 4 5 6 7",
       {{'Q', {1, 2, 3, 4, 5, 6, 7}}},
       "M0,0 C0.666667,1.33333 d1.66667,2.66667 d3,4"},
      {"M1.5.2 3 4", {{'M', {3, 4}}}, "M3,4"},
      {"M5", {{'M', {5}}}, ""},
      {"", {}, ""},
      // Numbers before the first command are discarded; exponents read; other letters
      // spoil their token.
      {"7 8 M1e1 2 3x 4", {{'M', {10, 2, 4}}}, "M10,2"},
      {"M0 0 1 1", {{'M', {0, 0, 1, 1}}}, "M0,0 L1,1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PipArt::parseCommands(c.text), c.commands);
    EXPECT_EQ(describe(PipArt::path(c.text, 0, 0, 2)), c.elements);
  }
}

TEST(PathString, PlacesPointsInTheHalvedBox) {
  // (px, py) lands at (ox + 0.5u·px, oy + 0.5u·py).
  auto path = PipArt::path("M10 20 C0 0 200 200 100 50", 5, 7, 3);
  EXPECT_EQ(describe(path), "M20,37 C5,7 d305,307 d155,82");
  EXPECT_TRUE(PipArt::path("M5", 5, 7, 3).isEmpty());
}

}  // namespace
}  // namespace quillbay
