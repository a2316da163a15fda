/*
 * Checks how a startup item is turned into a risk level with reasons, and tests looksRandom and
 * entropy on fixed strings. The fixture puts real program files in a fresh folder beside the test
 * binary, so that the folder itself adds no reason, and removes it afterwards. The table cases
 * pass an item, an optional signature and the shared kNow to assess and compare the whole
 * Assessment, so level, wording and order of the reasons must all match. One test goes below /tmp
 * on purpose, to add up the points of that folder with others.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "core/protection/protection_scanner.h"
#include "tests/support/file_dates.h"

namespace quillbay::ProtectionScanner {
namespace {
namespace fs = std::filesystem;
using std::chrono::hours;

// Programs in an ordinary folder: next to the test executable, not below /tmp.
class StartupRiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path base = fs::read_symlink("/proc/self/exe").parent_path();
    // mkdtemp writes the generated name over the six X's in place, so they must come last and the
    // string must be modifiable.
    std::string pattern = (base / "protection-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // A build below one of these prefixes would add the temporary-folder reason to cases that
    // don't expect it. TearDown still runs after a skip, so the new folder is removed.
    for (auto prefix : temporaryFolders) {
      if (folder_.string().starts_with(prefix)) GTEST_SKIP() << "build folder is temporary";
    }
    if (folder_.string().find("/.") != std::string::npos) GTEST_SKIP() << "build folder hidden";
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string program(const std::string& relative) {
    const fs::path path = folder_ / relative;
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is on disk
    // before its path is returned.
    std::ofstream(path) << "x";
    return path.string();
  }

  fs::path folder_;
};

// Taken once, so the items' dates and the "now" given to assess share one base and the seven-day
// limit can't shift during the run.
const Date kNow = std::chrono::system_clock::now();

// No part of the default label reaches eight characters, the shortest that looksRandom considers,
// so a random-name reason in the table comes from the program's name.
StartupItem item(std::optional<std::string> program, bool keepAlive, std::optional<Date> modified,
                 std::string label = "com.example.agent") {
  return StartupItem{"/x.plist", label,    std::move(program), true,
                     keepAlive,  modified, "User agent"};
}

const CodeSignature kUnsigned{false, false, {}, {}};
const CodeSignature kAdhoc{true, true, {}, {}};
const CodeSignature kDeveloper{true, false, "Developer ID Application: Ex (T1)", "T1"};
// Differs from kUnknown only in the last value, and that is enough to count as identified: with
// keepAlive set, this one gets no restart reason while kUnknown does.
const CodeSignature kPackaged{true, false, {}, "agent-tools"};
const CodeSignature kUnknown{true, false, {}, {}};

TEST_F(StartupRiskTest, ScoresAndReasonsInStepOrder) {
  const std::string ordinary = program("bin/agent");
  const std::string hidden = program(".hidden/agent");
  const std::string randomName = program("bin/com.x9QpZr7KwT.helper");
  struct Case {
    const char* name;
    StartupItem item;
    std::optional<CodeSignature> signature;
    Assessment expected;
  };
  // The last three cases are all new and keep themselves alive, yet expect a single reason: no
  // program, a missing program or Apple's signature settles the result alone. A date one hour
  // ahead of kNow still counts as added in the last 7 days; one 8 days back doesn't.
  const Case cases[] = {
      {"identified developer changed yesterday",
       item(ordinary, true, kNow - hours(24)),
       kDeveloper,
       {Risk::info, {"Signed: Developer ID Application: Ex (T1)", "Added in the last 7 days"}}},
      {"ad hoc in a hidden folder: 2 + 3",
       item(hidden, false, kNow - hours(24 * 30)),
       kAdhoc,
       {Risk::high, {"Only ad-hoc signed — no identified developer", "Runs from a hidden folder"}}},
      {"packaged program, keeps alive: identified, nothing counts",
       item(ordinary, true, kNow - hours(1)),
       kPackaged,
       {Risk::info, {"Added in the last 7 days"}}},
      {"unvouched program, keeps alive, new",
       item(ordinary, true, kNow + hours(1)),
       kUnknown,
       {Risk::low, {"Restarts itself if stopped", "Added in the last 7 days"}}},
      {"random program name",
       item(randomName, false, std::nullopt),
       kUnknown,
       {Risk::low, {"Random-looking name, a common adware pattern"}}},
      {"no signature at all, old",
       item(ordinary, false, kNow - hours(24 * 8)),
       std::nullopt,
       {Risk::info, {}}},
      {"no program",
       item(std::nullopt, true, kNow),
       kUnsigned,
       {Risk::low, {"Has no program to run"}}},
      {"missing program",
       item(folder_.string() + "/gone", true, kNow),
       std::nullopt,
       {Risk::low,
        {"Points to a program that no longer exists — usually a leftover from an uninstalled "
         "app"}}},
      {"signed by Apple",
       item(ordinary, true, kNow),
       CodeSignature{true, false, "Software Signing", {}},
       {Risk::trusted, {"Signed by Apple"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(assess(c.item, c.signature, kNow), c.expected) << c.name;
  }
}

TEST(StartupRisk, ATemporaryProgramThatRestartsIsWorthALook) {
  // A real file below a temporary prefix.
  char pattern[] = "/tmp/quillbay-risk-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string program = std::string(pattern) + "/agent";
  std::ofstream(program) << "x";
  // Nine days old, so the date adds no reason to either result.
  const StartupItem agent{"/x.service",         "agent",     program, true, true,
                          kNow - hours(24 * 9), "User agent"};
  // 3 for the folder and 1 for restarting make 4, which is medium; the ad hoc case in the table
  // above reaches 5 and is high.
  EXPECT_EQ(assess(agent, kUnknown, kNow),
            (Assessment{Risk::medium,
                        {"Runs from a temporary or shared folder", "Restarts itself if stopped"}}));
  // 3 + 3 + 1
  EXPECT_EQ(assess(agent, kUnsigned, kNow),
            (Assessment{Risk::high,
                        {"The program isn't code-signed", "Runs from a temporary or shared folder",
                         "Restarts itself if stopped"}}));
  fs::remove_all(pattern);
}

// The first two rows hold the same ten characters apart from case. Entropy is measured on
// lower-cased text and is equal for both, so mixed case alone tips the second one over.
TEST(LooksRandom, Table) {
  const std::pair<std::string_view, bool> cases[] = {
      {"com.a1b2c3d4e5.agent", false},       // digit, one case, 20% vowels, 3.32 bits
      {"com.a1B2c3D4e5.agent", true},        // digit and mixed case
      {"com.apple.softwareupdated", false},  // no digit, enough vowels
      {"com.bcdfghjklm.agent", true},        // no vowels
      {"com.x7k2q9w4z8m3.agent", true},      // digits, 0 vowels
      {"com.a7k2q9w4e8m3b5.agent", true},    // 2 vowels in 14 (0.14), log2(14) bits
      {"agentwithoutdots", false},           // no dot: never random
      {"com.short.x", false},                // core below 8 characters
      {"x9QpZr7KwT.helper", false},          // only the parts after the first count
      {"com..a1B2c3D4e5", true},             // empty parts dropped
      {"com.ＡＢＣＤ１２ｅｆｇｈ", true},    // full-width: digits of any script, mixed case
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(looksRandom(text), expected) << text;
}

TEST(Entropy, BitsPerCharacterOfTheLowerCasedText) {
  EXPECT_EQ(entropy(""), 0);
  EXPECT_EQ(entropy("aaaa"), 0);
  EXPECT_DOUBLE_EQ(entropy("aA"), 0);  // lower-cased first
  EXPECT_DOUBLE_EQ(entropy("ab"), 1);
  // Ten different characters at 1/10 each give log2(10), about 3.32 bits; the tolerance allows for
  // rounding in the sum.
  EXPECT_NEAR(entropy("a1b2c3d4e5"), std::log2(10.0), 1e-12);
  // Four characters: é at 1/2 gives 0.5 bits, a and b at 1/4 give 0.5 each, 1.5 in all. Counting
  // the accents separately would make six and give about 1.92.
  EXPECT_DOUBLE_EQ(entropy("e\u0301e\u0301ab"), 1.5);  // é with a combining accent is one
}

}  // namespace
}  // namespace quillbay::ProtectionScanner
