/*
 * Checks how session records derive their values, how they are written to disk and how they are
 * read back. The cases that save start from one running sample record, change the fields they are
 * about, and hand the record and a folder under a temporary home to the store's static functions,
 * so no store object carries state between calls. Some cases then go round the store and read or
 * write the JSON directly, which pins the file format and the treatment of damaged input.
 */
#include "core/sessions/session_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "core/platform/atomic_file.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds a date from whole seconds after the clock's epoch, so expected texts and sort orders do
// not depend on when the test runs.
Date atSecond(std::int64_t seconds) {
  return Date{} + std::chrono::seconds(seconds);
}

// A record with worktree and repo set and no end date, so it counts as running until a test sets
// ended.
SessionRecord sample() {
  SessionRecord record;
  record.tool = "claude-code";
  record.sessionID = "abc123";
  record.cwd = "/home/me/app/src";
  record.worktree = "/home/me/app";
  record.repo = "/home/me/app";
  record.started = atSecond(1741944413);  // 2025-03-14T09:26:53Z
  record.processes = {{4242, atSecond(1741944400), "node /usr/bin/claude"}};
  record.resources = {"/tmp/claude-1000/task-7"};
  return record;
}

// The mask drops the file type bits from st_mode, which lets a folder and a file be compared with
// plain 0700 and 0600. The struct starts zeroed, so a failed stat returns 0 besides reporting the
// failure.
mode_t modeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(SessionRecord, DerivedValues) {
  SessionRecord record = sample();
  EXPECT_EQ(record.id(), "claude-code:abc123");
  EXPECT_TRUE(record.isRunning());
  record.ended = atSecond(1741944500);
  EXPECT_FALSE(record.isRunning());

  // The project name is the last path component of repo, then of worktree, then of cwd. Resetting
  // the fields one after another walks down that order: app, app-wt, src.
  record.repo = "/Users/me/app";
  record.worktree = "/Users/me/app-wt";
  EXPECT_EQ(record.projectName(), "app");
  record.repo.reset();
  EXPECT_EQ(record.projectName(), "app-wt");
  record.worktree.reset();
  EXPECT_EQ(record.projectName(), "src");

  // The lookup is case-sensitive, and a tool without a display name is shown as it is stored.
  const std::pair<const char*, const char*> names[] = {
      {"claude-code", "Claude Code"}, {"codex", "Codex"}, {"gemini", "Gemini CLI"},
      {"Claude-Code", "Claude-Code"}, {"aider", "aider"},
  };
  for (const auto& [tool, shown] : names) {
    record.tool = tool;
    EXPECT_EQ(record.toolDisplayName(), shown) << tool;
  }
}

TEST(SessionRecord, ProcessesDifferByEveryField) {
  const SessionRecord::Proc proc{7, atSecond(10), "node"};
  EXPECT_NE(proc, (SessionRecord::Proc{7, atSecond(11), "node"}));
  EXPECT_NE(proc, (SessionRecord::Proc{7, atSecond(10), "node x"}));
  EXPECT_EQ(std::hash<SessionRecord::Proc>{}(proc),
            std::hash<SessionRecord::Proc>{}(SessionRecord::Proc{7, atSecond(10), "node"}));
}

TEST(SessionStore, MissingFolderGivesNothingAndIsNotCreated) {
  test::TempHome home;
  const fs::path folder = home.path("data/sessions");
  EXPECT_TRUE(SessionStore::all(folder).empty());
  EXPECT_FALSE(SessionStore::load("claude-code:abc123", folder));
  EXPECT_FALSE(fs::exists(folder));
}

TEST(SessionStore, SavesThePrivateFileItsKeyNames) {
  test::TempHome home;
  const fs::path folder = home.path("data/sessions");
  SessionRecord record = sample();
  record.sessionID = "a/b:c";
  SessionStore::save(record, folder);

  // In the file name ':' becomes '-' and '/' becomes '_', so the key claude-code:a/b:c cannot
  // reach into a subfolder. Loading still takes the original key.
  const fs::path file = folder / "claude-code-a_b-c.json";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(SessionStore::load("claude-code:a/b:c", folder), record);

  const std::string text = *platform::readFile(file);
  // The text is matched byte for byte: one space after the colon, slashes escaped as \/, and dates
  // in UTC with whole seconds and a Z.
  EXPECT_NE(text.find(R"("cwd": "\/home\/me\/app\/src")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("started": "2025-03-14T09:26:53Z")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("source": "recorded")"), std::string::npos) << text;
  EXPECT_EQ(text.find("ended"), std::string::npos) << text;
}

TEST(SessionStore, OptionalKeysAreLeftOutAndNullReadsAsAbsent) {
  test::TempHome home;
  const fs::path folder = home.path("sessions");
  SessionRecord record = sample();
  record.worktree.reset();
  record.repo.reset();
  SessionStore::save(record, folder);
  const std::string text = *platform::readFile(folder / "claude-code-abc123.json");
  EXPECT_EQ(text.find("worktree"), std::string::npos);
  EXPECT_EQ(text.find("repo"), std::string::npos);

  auto json = nlohmann::json::parse(text);
  // Explicit nulls and a key the record does not know must give the same record as a file without
  // them.
  json["worktree"] = nullptr;
  json["repo"] = nullptr;
  json["ended"] = nullptr;
  json["unknownKey"] = 5;
  ASSERT_TRUE(platform::writeFileAtomically(folder / "claude-code-abc123.json", json.dump()));
  EXPECT_EQ(SessionStore::load(record.id(), folder), record);
}

TEST(SessionStore, KeysThatAreNoFileNameAreRefused) {
  test::TempHome home;
  const fs::path folder = home.path("sessions");
  // The keys hold a newline, a name too long for common file systems, a byte that is not valid
  // UTF-8, and an embedded NUL. The length 15 is needed because a string built from the bare
  // literal would end at the NUL, after 13 characters.
  const std::string keys[] = {"claude-code:a\nb", "claude-code:" + std::string(300, 'x'),
                              "claude-code:bad\xff", std::string("claude-code:a\0b", 15)};
  for (const std::string& key : keys) {
    EXPECT_FALSE(SessionStore::fileName(key)) << key;
    SessionRecord record = sample();
    // Takes the part after the first colon, so that the tool and this session ID join to the same
    // key again.
    record.sessionID = key.substr(key.find(':') + 1);
    EXPECT_THROW(SessionStore::save(record, folder), std::runtime_error);
    EXPECT_FALSE(SessionStore::load(key, folder));
  }
  // Dots are kept: "t-", ".." and ".json" join to t-...json, which is an ordinary file name and no
  // parent folder.
  EXPECT_EQ(SessionStore::fileName("t:..").value_or(""), "t-...json");
  EXPECT_TRUE(SessionStore::all(folder).empty());
}

TEST(SessionStore, AllSkipsWhatIsNoRecordAndSortsNewestFirst) {
  test::TempHome home;
  const fs::path folder = home.path("sessions");
  SessionRecord older = sample();
  older.sessionID = "older";
  older.started = atSecond(100);
  SessionRecord newer = sample();
  newer.sessionID = "newer";
  newer.started = atSecond(200);
  SessionStore::save(older, folder);
  SessionStore::save(newer, folder);
  // A decodable file whose name is not its key is still listed.
  SessionRecord renamed = sample();
  renamed.sessionID = "renamed";
  renamed.started = atSecond(150);
  ASSERT_TRUE(
      platform::writeFileAtomically(folder / "whatever.json", nlohmann::json(renamed).dump()));

  // Each variant spoils one thing in an otherwise good record: a required key is gone, the source
  // is unknown, the date lacks its T and Z, or the pid is 2^32, which a cast to 32 bits would turn
  // into 0.
  auto noProcesses = nlohmann::json(sample());
  noProcesses.erase("processes");
  auto badSource = nlohmann::json(sample());
  badSource["source"] = "guessed";
  auto badDate = nlohmann::json(sample());
  badDate["started"] = "2025-03-14 09:26:53";
  auto bigPid = nlohmann::json(sample());
  bigPid["processes"][0]["pid"] = 4294967296LL;
  ASSERT_TRUE(platform::writeFileAtomically(folder / "noprocesses.json", noProcesses.dump()));
  ASSERT_TRUE(platform::writeFileAtomically(folder / "badsource.json", badSource.dump()));
  ASSERT_TRUE(platform::writeFileAtomically(folder / "baddate.json", badDate.dump()));
  ASSERT_TRUE(platform::writeFileAtomically(folder / "bigpid.json", bigPid.dump()));
  ASSERT_TRUE(platform::writeFileAtomically(folder / "broken.json", "{"));
  // The contents of these two files would decode, so it is the extension alone that keeps them
  // out, and .JSON in capitals does not match. The folder b.json has the right extension but is no
  // file.
  ASSERT_TRUE(platform::writeFileAtomically(folder / "notes.txt", nlohmann::json(sample()).dump()));
  ASSERT_TRUE(platform::writeFileAtomically(folder / "a.JSON", nlohmann::json(sample()).dump()));
  fs::create_directories(folder / "b.json");

  std::vector<std::string> ids;
  for (const auto& record : SessionStore::all(folder)) ids.push_back(record.sessionID);
  // Start times 200, 150 and 100 give this order, whatever order the directory is read in.
  EXPECT_EQ(ids, (std::vector<std::string>{"newer", "renamed", "older"}));
  // Nothing unreadable was moved or removed.
  for (const char* name : {"broken.json", "badsource.json", "notes.txt", "a.JSON", "b.json"})
    EXPECT_TRUE(fs::exists(folder / name)) << name;
}

TEST(SessionStore, SaveReplacesTheEarlierVersion) {
  test::TempHome home;
  const fs::path folder = home.path("sessions");
  SessionRecord record = sample();
  SessionStore::save(record, folder);
  // The key stays the same, so the second save lands on the same file and the list holds one
  // record with the new end date and both processes.
  record.ended = atSecond(1741944600);
  record.processes.push_back({99, atSecond(5), "sleep 100"});
  SessionStore::save(record, folder);
  EXPECT_EQ(SessionStore::all(folder), std::vector<SessionRecord>{record});
}

}  // namespace
}  // namespace quillbay
