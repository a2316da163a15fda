/*
 * Runs the hook installer on real files in a temporary home and checks the bytes, modes and names
 * it leaves behind. A table of settings files feeds three parameterized tests: each writes the
 * row's text, runs one operation, and compares the result with an expected answer or outcome. The
 * clock is passed in and TZ is fixed, so backup names can be spelled out in advance. The tests
 * outside the table cover what a single text and outcome can't express: links, permissions,
 * repeated installs, and the installed command lines run by a real shell.
 */
#include "core/sessions/claude_hooks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "tests/support/file_checks.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Dereferenced during static initialization, so the text has to parse. Read in UTC it gives the
// 20260304-050607 in kBackupAtNow; change the two together.
const Date kHookNow = *parseIso8601("2026-03-04T05:06:07Z");
constexpr const char* kBackupAtNow = "settings.json.quillbay-backup-20260304-050607";
constexpr const char* kCli = "/opt/Quillbay/bin/quillbay-cli";
// A second path for the same tool. Hooks naming it must count as ours even when the install is
// called with kCli, so recognition can't rest on comparing paths. The space in it also makes the
// quotes in the command line matter.
constexpr const char* kOldCli = "/Applications/Old Quillbay.app/Contents/MacOS/quillbay-cli";

// Puts the line together by hand instead of calling ClaudeHooks::command, so the expected values
// don't depend on the code under test. It escapes nothing, so it suits only paths without double
// quotes, dollars, backticks or backslashes.
std::string commandLine(const std::string& cli, const std::string& word) {
  return "\"" + cli + "\" session " + word + " --tool claude-code";
}

Json hook(const std::string& line) {
  // Each inner pair starts with a string, which makes the JSON library read the braces as an
  // object and not as an array of arrays.
  return {{"type", "command"}, {"command", line}};
}

Json entry(const std::string& cli, const std::string& word) {
  // Json::array is spelled out because a brace list around a single value may be taken for that
  // value itself.
  return {{"hooks", Json::array({hook(commandLine(cli, word))})}};
}

// A file that can't be opened gives an empty string, the same as an empty file. Where the
// difference matters, check the folder's names or the file's existence as well.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // caller goes on.
  std::ofstream(file, std::ios::binary) << text;
}

std::set<std::string> backupsIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const std::string& name : test::namesIn(folder))
    if (name.starts_with("settings.json.quillbay-backup-")) names.insert(name);
  return names;
}

// Uses lstat, so a link reports its own mode and not its target's. The mask drops the file type
// and keeps the permission, setuid, setgid and sticky bits. A failed call gives 0, which matches
// none of the modes expected here.
mode_t modeOf(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Every test runs in a fresh home, in UTC, so the backup's name is known.
class ClaudeHooksTest : public ::testing::Test {
 protected:
  // Built from the default layout, not from ClaudeHooks::settingsFile, so it still names the
  // default place when CLAUDE_CONFIG_DIR points elsewhere.
  fs::path settings() const { return home_.home() / ".claude" / "settings.json"; }
  fs::path folder() const { return home_.home() / ".claude"; }

  test::TempHome home_;
  test::ScopedEnv tz_{"TZ", "UTC"};
};

// What an operation did to the file: rewrote it to `object`, left it alone, or refused it
// with a HookError reason (and left it alone).
struct Outcome {
  enum Kind { written, untouched, refused } kind;
  // Null unless the kind is written; likewise the reason is empty unless the kind is refused.
  Json object;
  std::string reason;
};
Outcome written(Json object) {
  return {Outcome::written, std::move(object), ""};
}
Outcome untouched() {
  return {Outcome::untouched, nullptr, ""};
}
Outcome refused(std::string_view reason) {
  return {Outcome::refused, nullptr, std::string(reason)};
}

// One row of the table. Both outcomes start from the same `before`: the uninstall doesn't follow
// the install.
struct SettingsCase {
  // Becomes the end of the test's name, so it must be unique and hold just letters and digits.
  const char* name;
  // An empty string is a file of zero bytes, which is backed up when rewritten; that differs from
  // having no file.
  std::optional<std::string> before;  // nothing: no settings file
  // True only when both events hold a hook of ours; one of the two is not enough.
  bool installed;
  Outcome afterInstall;
  Outcome afterUninstall;
};

const Json kForeignStart = {{"hooks", Json::array({hook("other-tool start")})}};
const Json kForeignEnd = {{"matcher", "*"}, {"hooks", Json::array({hook("notify end")})}};
const Json kOtherEvent = {{"hooks", Json::array({hook("lint --fix")})}};
// One of our hooks and the user's own in one entry with a matcher: only our hook goes.
const Json kMixedStart = {
    {"matcher", "startup"},
    {"hooks", Json::array({hook(commandLine(kOldCli, "start")), hook("other-tool start"),
                           hook(commandLine(kCli, "start"))})}};
const Json kMixedStartWithoutOurs = {{"matcher", "startup"},
                                     {"hooks", Json::array({hook("other-tool start")})}};
// An entry of ours with a matcher and nothing else: it goes whole.
const Json kOwnWithMatcher = {{"matcher", "*"},
                              {"hooks", Json::array({hook(commandLine(kCli, "end"))})}};
// One of our hooks beside a text the user left: our hook goes, the text stays.
const Json kOwnBesideText = {
    {"hooks", Json::array({hook(commandLine(kCli, "start")), "not a hook"})}};
// The entry survives because its array still holds something once our hook is gone; an entry whose
// array becomes empty is dropped.
const Json kTextLeftBehind = {{"hooks", Json::array({"not a hook"})}};

// What an install leaves when nothing usable was there before: one entry for each event, with no
// matcher.
const Json kFreshHooks = {{"SessionStart", Json::array({entry(kCli, "start")})},
                          {"SessionEnd", Json::array({entry(kCli, "end")})}};

// Found by gtest through the argument's namespace. Without it a failure would print the raw bytes
// of the struct.
void PrintTo(const SettingsCase& settingsCase, std::ostream* out) {
  *out << settingsCase.name;
}

// In ForeignAndMixedEntries, SessionStart goes from [foreign, mixed, "text", 7] to [foreign, mixed
// without our two hooks, "text", 7, our new entry]. Old hooks are taken out first and the new
// entry is added last, so what belongs to the user keeps its order, even values that aren't
// entries.
std::vector<SettingsCase> settingsCases() {
  // Uninstall also clears containers that it empties: OnlyOneEventInstalled loses its entry, then
  // the event's array, then "hooks", and ends as an empty object. When there is nothing to remove,
  // as in HooksNotAnObject, the file isn't reformatted either.
  return {
      {"NoFile", std::nullopt, false, written({{"hooks", kFreshHooks}}), untouched()},
      {"EmptyFile", "", false, written({{"hooks", kFreshHooks}}), untouched()},
      {"JsonArray", R"([{"hooks": {}}])", false, refused(ClaudeHooks::kNotValidJson),
       refused(ClaudeHooks::kNotValidJson)},
      {"BrokenJson", R"({"hooks": {"SessionStart": [)", false, refused(ClaudeHooks::kNotValidJson),
       refused(ClaudeHooks::kNotValidJson)},
      {"BareNumber", "42", false, refused(ClaudeHooks::kNotValidJson),
       refused(ClaudeHooks::kNotValidJson)},
      {"TextNotUtf8", "{\"name\": \"caf\xE9\"}", false, refused(ClaudeHooks::kNotValidJson),
       refused(ClaudeHooks::kNotValidJson)},
      // Rewriting it would take a recursion as deep as the file: too deep is not JSON.
      {"NestedTooDeep",
       R"({"hooks": {}, "a": )" + std::string(100'000, '[') + std::string(100'000, ']') + "}",
       false, refused(ClaudeHooks::kNotValidJson), refused(ClaudeHooks::kNotValidJson)},
      {"ForeignAndMixedEntries",
       Json{{"hooks",
             {{"SessionStart", Json::array({kForeignStart, kMixedStart, "text", 7})},
              {"SessionEnd", Json::array({entry(kOldCli, "end"), kForeignEnd, kOwnWithMatcher})},
              {"PreToolUse", Json::array({kOtherEvent})}}},
            {"model", "opus"},
            {"permissions", {{"allow", Json::array({"Bash(ls:*)"})}}}}
           .dump(),
       true,
       written({{"hooks",
                 {{"SessionStart", Json::array({kForeignStart, kMixedStartWithoutOurs, "text", 7,
                                                entry(kCli, "start")})},
                  {"SessionEnd", Json::array({kForeignEnd, entry(kCli, "end")})},
                  {"PreToolUse", Json::array({kOtherEvent})}}},
                {"model", "opus"},
                {"permissions", {{"allow", Json::array({"Bash(ls:*)"})}}}}),
       written({{"hooks",
                 {{"SessionStart", Json::array({kForeignStart, kMixedStartWithoutOurs, "text", 7})},
                  {"SessionEnd", Json::array({kForeignEnd})},
                  {"PreToolUse", Json::array({kOtherEvent})}}},
                {"model", "opus"},
                {"permissions", {{"allow", Json::array({"Bash(ls:*)"})}}}})},
      {"HooksOfAnotherCopyOfTheTool",
       Json{{"hooks",
             {{"SessionStart", Json::array({entry(kOldCli, "start")})},
              {"SessionEnd", Json::array({entry(kOldCli, "end")})}}},
            {"theme", "dark"}}
           .dump(),
       true, written({{"hooks", kFreshHooks}, {"theme", "dark"}}), written({{"theme", "dark"}})},
      {"SessionStartAnObject", R"({"hooks": {"SessionStart": {"command": "x"}}, "a": 1})", false,
       written({{"hooks", kFreshHooks}, {"a", 1}}), written({{"a", 1}})},
      {"HooksNotAnObject", R"({"hooks": ["x"], "a": 1})", false,
       written({{"hooks", kFreshHooks}, {"a", 1}}), untouched()},
      {"HookArrayHoldingAText",
       Json{{"hooks",
             {{"SessionStart", Json::array({kOwnBesideText})},
              {"SessionEnd", Json::array({entry(kCli, "end")})}}}}
           .dump(),
       true,
       written({{"hooks",
                 {{"SessionStart", Json::array({kTextLeftBehind, entry(kCli, "start")})},
                  {"SessionEnd", Json::array({entry(kCli, "end")})}}}}),
       written({{"hooks", {{"SessionStart", Json::array({kTextLeftBehind})}}}})},
      {"OnlyOneEventInstalled",
       Json{{"hooks", {{"SessionStart", Json::array({entry(kCli, "start")})}}}}.dump(), false,
       written({{"hooks", kFreshHooks}}), written(Json::object())},
      {"NeitherEvent", R"({"z": 1, "hooks": {"Stop": [{"hooks": []}]}, "a": []})", false,
       written({{"z", 1},
                {"hooks",
                 {{"Stop", Json::array({{{"hooks", Json::array()}}})},
                  {"SessionStart", Json::array({entry(kCli, "start")})},
                  {"SessionEnd", Json::array({entry(kCli, "end")})}}},
                {"a", Json::array()}}),
       written({{"z", 1},
                {"hooks", {{"Stop", Json::array({{{"hooks", Json::array()}}})}}},
                {"a", Json::array()}})},
      {"IntegerBeyond64Bits",
       R"({"n": 123456789012345678901234567890, "hooks": {"SessionStart": [)" +
           entry(kCli, "start").dump() + "], \"SessionEnd\": [" + entry(kCli, "end").dump() + "]}}",
       true, refused(ClaudeHooks::kNumberTooLarge), refused(ClaudeHooks::kNumberTooLarge)},
      {"NegativeIntegerBeyond64Bits", R"({"hooks": {}, "n": [-9223372036854775809]})", false,
       refused(ClaudeHooks::kNumberTooLarge), refused(ClaudeHooks::kNumberTooLarge)},
  };
}

// Joins the fresh home with a row of the table, so each test body runs once for each row in a home
// of its own.
class SettingsTableTest : public ClaudeHooksTest,
                          public ::testing::WithParamInterface<SettingsCase> {
 protected:
  // With no `before`, not even the .claude folder is made; expect() relies on that when it checks
  // that an untouched home still has none.
  void prepare() {
    if (GetParam().before) writeText(settings(), *GetParam().before);
  }

  // Checks the file after an operation that ended with `error` (empty when none).
  void expect(const Outcome& outcome, const std::string& error) {
    const std::optional<std::string>& before = GetParam().before;
    switch (outcome.kind) {
      case Outcome::written: {
        EXPECT_EQ(error, "");
        // Pretty-printed with sorted keys and plain slashes: what the JSON writer makes of
        // the expected object.
        EXPECT_EQ(readText(settings()), outcome.object.dump(2) + "\n");
        // The backup must hold the original bytes, not a reformatted copy. If there was no file,
        // there is nothing to back up and no backup may appear.
        if (before) {
          EXPECT_EQ(backupsIn(folder()), std::set<std::string>{kBackupAtNow});
          EXPECT_EQ(readText(folder() / kBackupAtNow), *before);
        } else {
          EXPECT_TRUE(backupsIn(folder()).empty());
        }
        break;
      }
      // These two leave the disk in the same state and differ just in the message, so they share
      // their checks.
      case Outcome::refused:
      case Outcome::untouched:
        EXPECT_EQ(error, outcome.kind == Outcome::untouched
                             ? ""
                             : "Quillbay couldn't read ~/.claude/settings.json (" + outcome.reason +
                                   ") \u2014 it was left unchanged.");
        if (before) {
          EXPECT_EQ(readText(settings()), *before);
          // The exact set of names also rules out a backup or a temporary file left beside the
          // settings.
          EXPECT_EQ(test::namesIn(folder()), std::set<std::string>{"settings.json"});
        } else {
          EXPECT_FALSE(fs::exists(folder())) << "nothing is created";
        }
        break;
    }
  }

  // Turns a HookError into its text and a normal return into an empty string. An unrelated
  // exception passes through and fails the test, so it can't be mistaken for a refusal.
  static std::string errorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const ClaudeHooks::HookError& error) {
      return error.what();
    }
    return "";
  }
};

// The question gets an answer even for files that can't be rewritten: broken JSON gives false,
// while IntegerBeyond64Bits gives true although install and uninstall both refuse it.
TEST_P(SettingsTableTest, IsInstalledAnswers) {
  prepare();
  EXPECT_EQ(ClaudeHooks::isInstalled(home_.home()), GetParam().installed);
}

TEST_P(SettingsTableTest, InstallLeavesTheFile) {
  prepare();
  expect(GetParam().afterInstall,
         errorOf([&] { ClaudeHooks::install(home_.home(), kCli, kHookNow); }));
  // Reads the new file back through the code under test. A refused row is left out because its old
  // answer, often false, still stands.
  if (GetParam().afterInstall.kind == Outcome::written) {
    EXPECT_TRUE(ClaudeHooks::isInstalled(home_.home()));
  }
}

TEST_P(SettingsTableTest, UninstallLeavesTheFile) {
  prepare();
  expect(GetParam().afterUninstall,
         errorOf([&] { ClaudeHooks::uninstall(home_.home(), kHookNow); }));
  // Limited to written rows because a refused uninstall can leave our hooks in place, as with
  // IntegerBeyond64Bits.
  if (GetParam().afterUninstall.kind == Outcome::written) {
    EXPECT_FALSE(ClaudeHooks::isInstalled(home_.home()));
  }
}

// The lambda names each instance after its row, so one can be filtered as
// Files/SettingsTableTest.InstallLeavesTheFile/NoFile.
INSTANTIATE_TEST_SUITE_P(Files, SettingsTableTest, ::testing::ValuesIn(settingsCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The first two numbers are the largest unsigned and the smallest signed 64-bit integers; one step
// below the second is refused in the table. The check looks at text, since comparing parsed values
// could hide a loss: as a double, the first would become 18446744073709551616.
TEST_F(ClaudeHooksTest, NumbersAndTextsKeepEveryDigitAndCharacter) {
  writeText(settings(),
            R"({"max": 18446744073709551615, "min": -9223372036854775808, "tiny": 1e-300,)"
            R"( "third": 0.3333333333333333, "url": "https://example.com/a/b", "name": "Zoë"})");
  ClaudeHooks::install(home_.home(), kCli, kHookNow);
  const std::string text = readText(settings());
  for (const char* kept : {"18446744073709551615", "-9223372036854775808", "1e-300",
                           "0.3333333333333333", "\"https://example.com/a/b\"", "\"Zoë\""})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
}

TEST_F(ClaudeHooksTest, InstallTwiceKeepsOneOwnEntryAtTheEndOfEachEvent) {
  writeText(settings(), Json{{"hooks", {{"SessionStart", Json::array({kForeignStart})}}}}.dump());
  // Starts with the other path, so the next install has to recognize and replace an entry that
  // names a different tool path.
  ClaudeHooks::install(home_.home(), kOldCli, kHookNow);
  const std::string afterFirst = readText(settings());
  // One second later gives a second backup name, ending in 050608, so the first backup isn't in
  // the way.
  ClaudeHooks::install(home_.home(), kCli, kHookNow + std::chrono::seconds(1));

  const Json after = Json::parse(readText(settings()));
  EXPECT_EQ(after, (Json{{"hooks",
                          {{"SessionStart", Json::array({kForeignStart, entry(kCli, "start")})},
                           {"SessionEnd", Json::array({entry(kCli, "end")})}}}}));
  EXPECT_EQ(backupsIn(folder()),
            (std::set<std::string>{kBackupAtNow, "settings.json.quillbay-backup-20260304-050608"}));
  // Each backup holds the file as it was just before its own install, so the second one equals the
  // first install's output.
  EXPECT_EQ(readText(folder() / "settings.json.quillbay-backup-20260304-050608"), afterFirst);

  // A third install in the same second finds the backup name taken: no backup, no error.
  ClaudeHooks::install(home_.home(), kOldCli, kHookNow + std::chrono::seconds(1));
  EXPECT_EQ(backupsIn(folder()).size(), 2u);
  EXPECT_EQ(readText(folder() / "settings.json.quillbay-backup-20260304-050608"), afterFirst);
  // The missing backup didn't stop the install: the path has changed back to kOldCli.
  EXPECT_EQ(Json::parse(readText(settings()))["hooks"]["SessionEnd"],
            Json::array({entry(kOldCli, "end")}));
}

TEST_F(ClaudeHooksTest, BackupIsNamedInLocalTime) {
  // POSIX zone strings count the offset westward, so the minus means east: 05:06:07 in UTC becomes
  // 07:06:07 here. This overrides the fixture's UTC.
  test::ScopedEnv tz("TZ", "QQQ-2");  // two hours east of UTC, no time-zone database needed
  writeText(settings(), "{}");
  ClaudeHooks::install(home_.home(), kCli, kHookNow);
  EXPECT_EQ(backupsIn(folder()),
            std::set<std::string>{"settings.json.quillbay-backup-20260304-070607"});
}

TEST_F(ClaudeHooksTest, BackupNameTakenByALinkIsNotWrittenThrough) {
  const fs::path victim = home_.file("victim.txt", "mine");
  writeText(settings(), R"({"a": 1})");
  // The link sits exactly where the backup would go. Opening that name and following it would put
  // the settings text into victim.txt; instead the install goes on without a backup.
  fs::create_symlink(victim, folder() / kBackupAtNow);
  ClaudeHooks::install(home_.home(), kCli, kHookNow);
  EXPECT_EQ(readText(victim), "mine");
  EXPECT_TRUE(fs::is_symlink(folder() / kBackupAtNow));
  EXPECT_TRUE(ClaudeHooks::isInstalled(home_.home()));
}

// The umask would trim 0666 to 0644 on a plain create: the mode is set, not requested.
TEST_F(ClaudeHooksTest, FileAndBackupKeepTheOriginalMode) {
  const mode_t oldMask = ::umask(022);
  for (mode_t mode : {mode_t(0666), mode_t(0640), mode_t(0600)}) {
    // Each round needs the folder gone, or the backup name would still be taken from the round
    // before and the new backup's mode would go unchecked.
    fs::remove_all(folder());
    writeText(settings(), "{}");
    ASSERT_EQ(::chmod(settings().c_str(), mode), 0);
    ClaudeHooks::install(home_.home(), kCli, kHookNow);
    EXPECT_EQ(modeOf(settings()), mode);
    EXPECT_EQ(modeOf(folder() / kBackupAtNow), mode);
    // A later second gives the uninstall a backup name of its own.
    ClaudeHooks::uninstall(home_.home(), kHookNow + std::chrono::seconds(1));
    EXPECT_EQ(modeOf(settings()), mode);
  }
  ::umask(oldMask);
}

// A file the user made read-only, or another user's, is not rewritten even where the write
// would go through (as root): judged by its mode and owner, before any backup.
TEST_F(ClaudeHooksTest, AFileNotOursToChangeIsLeftUntouchedAndSaysWhy) {
  struct Case {
    const char* name;
    mode_t mode;
    bool otherOwner;  // handed to another user: only root can do that
    std::string_view reason;
  };
  // 0466 shows that the owner's bits decide, even though group and others may write. The last case
  // has a mode that allows writing, so its owner alone must be the reason.
  const std::vector<Case> cases{{"read-only", 0444, false, ClaudeHooks::kReadOnly},
                                {"owner read-only", 0466, false, ClaudeHooks::kReadOnly},
                                {"another user's", 0666, true, ClaudeHooks::kNotOurs}};
  // Already holds our hooks, so the uninstall has something to remove and can't pass by finding
  // nothing to do.
  const std::string before = Json{{"hooks", kFreshHooks}, {"theme", "dark"}}.dump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Moves on to the next case instead of skipping the test, so the read-only cases still count
    // without root.
    if (c.otherOwner && ::geteuid() != 0) {
      std::cout << "skipped \"" << c.name << "\": only root can give a file away\n";
      continue;
    }
    fs::remove_all(folder());
    writeText(settings(), before);
    // Set after writing, because without root a 0444 file couldn't be opened for writing.
    ASSERT_EQ(::chmod(settings().c_str(), c.mode), 0);
    if (c.otherOwner) {
      ASSERT_EQ(::chown(settings().c_str(), 65534, 65534), 0);
    }
    // Both operations can share one file, since the first has to leave it as it was.
    for (const auto& action : std::vector<std::function<void()>>{
             [&] { ClaudeHooks::install(home_.home(), kCli, kHookNow); },
             [&] { ClaudeHooks::uninstall(home_.home(), kHookNow); }}) {
      try {
        action();
        ADD_FAILURE() << "rewritten";
      } catch (const ClaudeHooks::NotWritableError& error) {
        EXPECT_EQ(error.reason(), c.reason);
        EXPECT_EQ(std::string(error.what()), "Quillbay can't change ~/.claude/settings.json (" +
                                                 std::string(c.reason) +
                                                 ") \u2014 it was left unchanged.");
      }
      EXPECT_EQ(readText(settings()), before);
      EXPECT_EQ(modeOf(settings()), c.mode);
      EXPECT_EQ(test::namesIn(folder()), std::set<std::string>{"settings.json"});
    }
    // A refusal to write doesn't affect reading: the hooks are still found.
    EXPECT_TRUE(ClaudeHooks::isInstalled(home_.home()));
  }
}

TEST_F(ClaudeHooksTest, NewFileIsPrivate) {
  // With no umask the modes below must come from the installer itself; a stricter mask could trim
  // a wider request and hide it.
  const mode_t oldMask = ::umask(0);
  ClaudeHooks::install(home_.home(), kCli, kHookNow);
  ::umask(oldMask);
  EXPECT_EQ(modeOf(settings()), 0600u);
  EXPECT_EQ(modeOf(folder()), 0700u);
}

TEST_F(ClaudeHooksTest, ClaudeConfigDirMovesTheSettingsFile) {
  const fs::path moved = home_.path("elsewhere/claude");
  test::ScopedEnv claudeDir("CLAUDE_CONFIG_DIR", moved.string());
  // The variable names the folder, and the file name is added to it.
  EXPECT_EQ(ClaudeHooks::settingsFile(home_.home()), moved / "settings.json");
  ClaudeHooks::install(home_.home(), kCli, kNow);
  EXPECT_TRUE(ClaudeHooks::isInstalled(home_.home()));
  EXPECT_TRUE(fs::exists(moved / "settings.json"));
  EXPECT_FALSE(fs::exists(settings()));
}

TEST_F(ClaudeHooksTest, LinkStaysALinkAndItsTargetIsRewritten) {
  const fs::path target = home_.file("dotfiles/claude/settings.json", R"({"theme": "dark"})");
  // Differs from the 0600 of a newly created file, so keeping the target's mode can be told from
  // creating it afresh.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  fs::create_directories(folder());
  // A relative link is resolved from the folder that holds it, here .claude, not from the
  // process's working directory.
  fs::create_symlink("../dotfiles/claude/settings.json", settings());

  ClaudeHooks::install(home_.home(), kCli, kHookNow);
  // Renaming a new file over the settings path would have replaced the link with a plain file.
  ASSERT_TRUE(fs::is_symlink(settings()));
  EXPECT_EQ(fs::read_symlink(settings()), "../dotfiles/claude/settings.json");
  EXPECT_EQ(Json::parse(readText(target)), (Json{{"hooks", kFreshHooks}, {"theme", "dark"}}));
  EXPECT_EQ(modeOf(target), 0640u);
  // The backup is a plain copy beside the link, not in the link's target folder.
  EXPECT_FALSE(fs::is_symlink(folder() / kBackupAtNow));
  EXPECT_EQ(readText(folder() / kBackupAtNow), R"({"theme": "dark"})");
  EXPECT_EQ(modeOf(folder() / kBackupAtNow), 0640u);
  EXPECT_EQ(test::namesIn(target.parent_path()), std::set<std::string>{"settings.json"});

  ClaudeHooks::uninstall(home_.home(), kHookNow + std::chrono::seconds(1));
  EXPECT_TRUE(fs::is_symlink(settings()));
  EXPECT_EQ(Json::parse(readText(target)), (Json{{"theme", "dark"}}));
}

TEST_F(ClaudeHooksTest, DanglingLinkGetsItsTargetCreated) {
  fs::create_directories(folder());
  fs::create_directories(home_.home() / "dotfiles");
  // The target is missing but its folder exists. The link then counts as having no settings: not
  // installed, and an install starts from nothing.
  fs::create_symlink(home_.home() / "dotfiles" / "claude.json", settings());
  EXPECT_FALSE(ClaudeHooks::isInstalled(home_.home()));
  ClaudeHooks::install(home_.home(), kCli, kHookNow);
  EXPECT_TRUE(fs::is_symlink(settings()));
  EXPECT_EQ(Json::parse(readText(home_.home() / "dotfiles" / "claude.json")),
            (Json{{"hooks", kFreshHooks}}));
}

TEST_F(ClaudeHooksTest, FileThatCannotBeReadFailsWithTheFileSystemsError) {
  fs::create_directories(settings());  // a folder in the file's place
  // Asking gives false where the two operations below throw the system's error.
  EXPECT_FALSE(ClaudeHooks::isInstalled(home_.home()));
  for (const auto& action : std::vector<std::function<void()>>{
           [&] { ClaudeHooks::install(home_.home(), kCli, kHookNow); },
           [&] { ClaudeHooks::uninstall(home_.home(), kHookNow); }}) {
    EXPECT_EQ(test::codeOf(action), std::errc::is_a_directory);
    EXPECT_EQ(test::namesIn(folder()), std::set<std::string>{"settings.json"});
  }
}

TEST_F(ClaudeHooksTest, ClaudeFolderThatIsAFileFailsAndStaysAsItIs) {
  home_.file(".claude", "not a folder");
  // The error has to come out as a system error, and the file in the folder's place must keep its
  // text.
  EXPECT_EQ(test::codeOf([&] { ClaudeHooks::install(home_.home(), kCli, kHookNow); }),
            std::errc::not_a_directory);
  EXPECT_EQ(readText(folder()), "not a folder");
}

TEST_F(ClaudeHooksTest, ToolPathThatIsNotUtf8IsNeverWrittenAltered) {
  writeText(settings(), R"({"a": 1})");
  // A lone 0xE9 byte isn't valid UTF-8, so the JSON writer throws. Putting a substitute character
  // there would install a path that doesn't exist. The text therefore has to be produced before
  // the settings file is touched.
  EXPECT_THROW(ClaudeHooks::install(home_.home(), "/opt/caf\xE9/quillbay-cli", kHookNow),
               Json::type_error);
  EXPECT_EQ(readText(settings()), R"({"a": 1})");
}

// These tests need no home. They have their own suite name because gtest doesn't allow TEST and
// TEST_F to share one.
TEST(ClaudeHooksTextTest, HookErrorDescribesTheReason) {
  const ClaudeHooks::HookError error{std::string(ClaudeHooks::kNotValidJson)};
  EXPECT_STREQ(error.what(),
               "Quillbay couldn't read ~/.claude/settings.json (not valid JSON) \u2014 it was "
               "left unchanged.");
  EXPECT_EQ(error.reason(), "not valid JSON");
}

TEST(ClaudeHooksTextTest, CommandQuotesThePathAndEscapesWhatAShellWouldExpand) {
  EXPECT_EQ(ClaudeHooks::command("/opt/Quillbay/quillbay-cli", "start"),
            R"("/opt/Quillbay/quillbay-cli" session start --tool claude-code)");
  // Inside double quotes a shell still treats the double quote, dollar, backtick and backslash
  // specially, so each gets a backslash: \e becomes \\e. Spaces are covered by the quotes.
  EXPECT_EQ(ClaudeHooks::command(R"(/a "b" $c `d` \e/quillbay-cli)", "end"),
            R"("/a \"b\" \$c \`d\` \\e/quillbay-cli" session end --tool claude-code)");
}

TEST(ClaudeHooksTextTest, ManualSnippetHoldsBothEntriesAsJson) {
  // The path is escaped twice, first for the shell and then for JSON: "x" becomes \"x\" and then
  // \\\"x\\\". The result is a member without outer braces, to be pasted into an existing object.
  // The comparison is exact, down to the spaces that line up the two events.
  EXPECT_EQ(ClaudeHooks::manualSnippet("/Apps/Q \"x\"/quillbay-cli"),
            "\"hooks\": {\n"
            "  \"SessionStart\": [{ \"hooks\": [{ \"type\": \"command\", \"command\": "
            R"("\"/Apps/Q \\\"x\\\"/quillbay-cli\" session start --tool claude-code")"
            " }] }],\n"
            "  \"SessionEnd\":   [{ \"hooks\": [{ \"type\": \"command\", \"command\": "
            R"("\"/Apps/Q \\\"x\\\"/quillbay-cli\" session end --tool claude-code")"
            " }] }]\n"
            "}");
}

// The installed command lines run through a real shell: the tool under a folder whose name
// holds every character a shell treats specially inside double quotes gets exactly its
// arguments and the hook's JSON, and nothing in the name runs.
TEST_F(ClaudeHooksTest, InstalledCommandsRunTheToolThroughAShellAndNothingElse) {
  // If a substitution in this name ran, it would create a file called x; if $HOME expanded or the
  // quote ended the string, the tool wouldn't be found.
  const fs::path tools = home_.root() / "tools" / R"(we"ird $(touch x) `touch x` back\slash $HOME)";
  const fs::path cli = tools / "quillbay-cli";
  const fs::path out = home_.root() / "out.txt";
  const fs::path work = home_.root() / "work";
  fs::create_directories(tools);
  fs::create_directories(work);
  writeText(cli, "#!/bin/sh\nprintf '[%s]' \"$@\" > '" + out.string() + "'\necho >> '" +
                     out.string() + "'\ncat >> '" + out.string() + "'\n");
  ASSERT_EQ(::chmod(cli.c_str(), 0755), 0);
  const std::string hookJson = R"({"session_id":"abc","hook_event_name":"SessionStart"})";
  const fs::path input = home_.root() / "hook.json";
  writeText(input, hookJson);

  ClaudeHooks::install(home_.home(), cli.string(), kHookNow);
  EXPECT_TRUE(ClaudeHooks::isInstalled(home_.home()));
  // The home had no settings before, so the entry at index 0 of each event is ours.
  const Json hooks = Json::parse(readText(settings()))["hooks"];

  for (const char* shell : {"/bin/sh", "/bin/bash"}) {
    if (!fs::exists(shell)) continue;
    const std::pair<const char*, const char*> events[] = {{"SessionStart", "start"},
                                                          {"SessionEnd", "end"}};
    for (const auto& [event, word] : events) {
      SCOPED_TRACE(std::string(shell) + " " + word);
      // Parsing has already undone the JSON escaping, so this is the line just as a shell would
      // receive it.
      const std::string line = hooks[event][0]["hooks"][0]["command"];
      // Otherwise the output of the round before could make a tool that never ran look right.
      fs::remove(out);
      const pid_t pid = test::forkRunning([&]() -> int {
        // A stray relative touch would land in this folder, where the check below looks for it.
        CHILD_CHECK(::chdir(work.c_str()) == 0);
        const int fd = ::open(input.c_str(), O_RDONLY);
        // Puts the hook's JSON on standard input, which the tool inherits through the shell.
        CHILD_CHECK(fd >= 0 && ::dup2(fd, 0) == 0);
        ::execl(shell, shell, "-c", line.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; the nonzero status then fails the exit check in the
        // parent.
        return 127;
      });
      EXPECT_EQ(test::exitStatusOf(pid), 0);
      // For "start" the first line is [session][start][--tool][claude-code], and the JSON follows
      // unchanged.
      EXPECT_EQ(readText(out),
                "[session][" + std::string(word) + "][--tool][claude-code]\n" + hookJson);
      // Looks in the working directory, beside the tool and in the root for a file that a
      // substitution would have made.
      EXPECT_FALSE(fs::exists(work / "x"));
      EXPECT_FALSE(fs::exists(tools / "x"));
      EXPECT_FALSE(fs::exists(home_.root() / "x"));
    }
  }
}

}  // namespace
}  // namespace quillbay
