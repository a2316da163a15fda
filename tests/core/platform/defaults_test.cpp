/*
 * Checks a key-value store that keeps each domain as one JSON object in its own file under the
 * config folder. A read gives nothing when the file is missing or is not such an object, and
 * creates nothing. A write changes one key and replaces the whole file under a lock, so keys
 * written by other threads or processes stay. Contents that can be read but make no JSON object
 * are first moved aside; a file that cannot be read makes the write fail.
 */
#include "core/platform/defaults.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

#include "core/platform/atomic_file.h"
#include "core/platform/paths.h"
#include "tests/support/file_checks.h"
#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

TEST(Defaults, EachDomainHasItsOwnFileUnderTheConfigFolder) {
  test::TempHome home;
  EXPECT_EQ(DefaultsStore::standard().domain(), "Quillbay");
  EXPECT_EQ(DefaultsStore::standard().file(), home.home() / ".config/Quillbay/defaults.json");
  EXPECT_EQ(DefaultsStore("app.glenmoss.mac").file(),
            home.home() / ".config/app.glenmoss.mac/defaults.json");
  // The path follows XDG_CONFIG_HOME when it is set, so a store asked for after this line points
  // into another folder.
  test::ScopedEnv config("XDG_CONFIG_HOME", (home.root() / "cfg").string());
  EXPECT_EQ(DefaultsStore::standard().file(), home.root() / "cfg/Quillbay/defaults.json");
}

TEST(Defaults, MissingDomainReadsAsNothing) {
  test::TempHome home;
  DefaultsStore store = DefaultsStore::standard();
  EXPECT_FALSE(store.persistentDomain());
  EXPECT_FALSE(store.object("projectRoots"));
  EXPECT_FALSE(store.boolValue("welcomed"));
  EXPECT_TRUE(store.stringArray("projectRoots").empty());
  EXPECT_FALSE(fs::exists(store.file()));
}

TEST(Defaults, SetWritesOnlyItsOwnDomain) {
  test::TempHome home;
  DefaultsStore own = DefaultsStore::standard();
  DefaultsStore other("app.glenmoss.mac");
  ASSERT_TRUE(own.set("projectRoots", json::array({"/home/u/dev", "/srv/code"})));
  ASSERT_TRUE(other.set("welcomed", true));
  ASSERT_TRUE(own.set("lowSpaceAlertGB", 35.0));

  // nlohmann turns a braced list into an object only if every element is a pair that starts with a
  // string. The outer list qualifies; the inner one holds plain strings and so stays an array.
  EXPECT_EQ(own.persistentDomain(),
            (json{{"projectRoots", {"/home/u/dev", "/srv/code"}}, {"lowSpaceAlertGB", 35.0}}));
  EXPECT_EQ(other.persistentDomain(), (json{{"welcomed", true}}));
  EXPECT_FALSE(own.object("welcomed"));
  EXPECT_EQ(own.stringArray("projectRoots"),
            (std::vector<std::string>{"/home/u/dev", "/srv/code"}));
  // Another store object on the same domain sees the same file.
  EXPECT_EQ(DefaultsStore("Quillbay").object("lowSpaceAlertGB"), json(35.0));
  // The file on disk is a plain JSON object, and nothing but it and its lock is left.
  auto onDisk = json::parse(*readFile(own.file()));
  EXPECT_TRUE(onDisk.is_object());
  EXPECT_EQ(test::namesIn(own.file().parent_path()),
            (std::set<std::string>{"defaults.json", "defaults.json.lock"}));
}

TEST(Defaults, SetReplacesAndRemoveDeletes) {
  test::TempHome home;
  DefaultsStore store = DefaultsStore::standard();
  ASSERT_TRUE(store.set("islandEnabled", true));
  ASSERT_TRUE(store.set("islandEnabled", false));
  ASSERT_TRUE(store.set("soundEnabled", true));
  EXPECT_EQ(store.object("islandEnabled"), json(false));
  ASSERT_TRUE(store.remove("islandEnabled"));
  EXPECT_FALSE(store.object("islandEnabled"));
  EXPECT_EQ(store.persistentDomain(), (json{{"soundEnabled", true}}));
  EXPECT_TRUE(store.remove("neverSet"));  // nothing to remove is fine
  EXPECT_TRUE(store.remove("soundEnabled"));
  // Removing the last key leaves a file with an empty object, which differs from a missing domain:
  // that one reads as nothing.
  EXPECT_EQ(store.persistentDomain(), json::object());
}

TEST(Defaults, RemoveOnMissingDomainCreatesNothing) {
  test::TempHome home;
  DefaultsStore store("app.glenmoss.mac");
  EXPECT_TRUE(store.remove("anything"));
  EXPECT_FALSE(fs::exists(store.file()));
}

TEST(Defaults, BoolValueTable) {
  test::TempHome home;
  DefaultsStore store = DefaultsStore::standard();
  struct Case {
    json value;
    bool expected;
  };
  // Numbers count as true unless they are 0, negative and fractional ones too. Text is false
  // whatever it says, as are null, arrays and objects, even a non-empty array.
  const Case cases[] = {
      {true, true},
      {false, false},
      {1, true},
      {0, false},
      {-3, true},
      {2.5, true},
      {0.0, false},
      {"true", false},
      {"YES", false},
      {nullptr, false},
      {json::array({true}), false},
      {json::object(), false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(store.set("flag", c.value));
    EXPECT_EQ(store.boolValue("flag"), c.expected) << c.value.dump();
  }
}

TEST(Defaults, StringArrayKeepsOnlyStrings) {
  test::TempHome home;
  DefaultsStore store = DefaultsStore::standard();
  ASSERT_TRUE(store.set("roots", json::array({"a", 1, "b", nullptr, json::array({"c"})})));
  EXPECT_EQ(store.stringArray("roots"), (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(store.set("roots", "not a list"));
  EXPECT_TRUE(store.stringArray("roots").empty());
}

TEST(Defaults, CorruptFileIsMovedAsideBeforeWriting) {
  test::TempHome home;
  DefaultsStore store = DefaultsStore::standard();
  // One text that does not parse, two that parse to something other than an object, and an empty
  // file.
  for (const char* bad : {"{not json", "[1, 2]", "", "\"text\""}) {
    SCOPED_TRACE(bad);
    fs::remove_all(store.file().parent_path());
    ASSERT_TRUE(writeFileAtomically(store.file(), bad));
    EXPECT_FALSE(store.persistentDomain());
    EXPECT_FALSE(store.object("k"));

    ASSERT_TRUE(store.set("k", 1));
    EXPECT_EQ(store.persistentDomain(), (json{{"k", 1}}));
    int corrupt = 0;
    for (const auto& name : test::namesIn(store.file().parent_path())) {
      if (!name.starts_with("corrupt-")) continue;
      ++corrupt;
      EXPECT_TRUE(name.ends_with("-defaults.json")) << name;
      EXPECT_EQ(readFile(store.file().parent_path() / name), bad);
    }
    EXPECT_EQ(corrupt, 1);
  }
}

TEST(Defaults, RemoveAlsoMovesACorruptFileAside) {
  test::TempHome home;
  DefaultsStore store = DefaultsStore::standard();
  ASSERT_TRUE(writeFileAtomically(store.file(), "garbage"));
  ASSERT_TRUE(store.remove("k"));
  // With the bad file moved away, remove writes an empty object in its place, although on a
  // missing domain it writes nothing.
  EXPECT_EQ(store.persistentDomain(), json::object());
  EXPECT_EQ(test::namesIn(store.file().parent_path()).size(), 3u);  // file, lock, corrupt copy
}

TEST(Defaults, UnreadableFileIsNeverReplaced) {
  test::TempHome home;
  DefaultsStore store = DefaultsStore::standard();
  // A folder in the file's place cannot be read (even by root) and must not be touched.
  fs::create_directories(store.file() / "keep");
  // The contents are unknown rather than bad, so writing a new object could lose settings; the
  // call must fail instead.
  EXPECT_FALSE(store.set("k", 1));
  EXPECT_FALSE(store.remove("k"));
  EXPECT_TRUE(fs::is_directory(store.file() / "keep"));
  EXPECT_FALSE(store.persistentDomain());
}

TEST(Defaults, BadDomainReadsEmptyAndRefusesWrites) {
  test::TempHome home;
  // is_empty below throws if the folder does not exist, and no refused write would make it.
  fs::create_directories(configHome());
  // Names that would leave the config folder or name no folder of their own, and names with
  // control characters. With fs::path, joining an absolute "/abs" drops the left side altogether.
  // The explicit length keeps the NUL inside the string.
  const std::string domains[] = {
      "", ".", "..", "../escape", "a/b", "/abs", std::string("x\0y", 3), "line\nbreak"};
  for (const std::string& domain : domains) {
    SCOPED_TRACE(domain);
    DefaultsStore store(domain);
    EXPECT_TRUE(store.file().empty());
    EXPECT_FALSE(store.persistentDomain());
    EXPECT_FALSE(store.object("k"));
    EXPECT_FALSE(store.set("k", 1));
    EXPECT_FALSE(store.remove("k"));
  }
  EXPECT_TRUE(fs::is_empty(configHome()));
  // A domain of "../escape" would land beside .config, so the folders above are listed as well.
  EXPECT_EQ(test::namesIn(home.home()), std::set<std::string>{".config"});
  EXPECT_EQ(test::namesIn(home.root()), (std::set<std::string>{"home", "tmp"}));
}

TEST(Defaults, ConcurrentWritersLoseNoKeys) {
  test::TempHome home;
  constexpr int kThreads = 8;
  constexpr int kKeysEach = 25;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      // Each writer has its own store object, as separate callers would.
      DefaultsStore store = DefaultsStore::standard();
      for (int k = 0; k < kKeysEach; ++k)
        if (!store.set("t" + std::to_string(t) + "k" + std::to_string(k), k)) ++failures;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  auto domain = DefaultsStore::standard().persistentDomain();
  ASSERT_TRUE(domain);
  // Each set replaces the whole file, so two writers that started from the same state would drop
  // one another's key. 8 threads with 25 keys make 200, and a lost key shows as a smaller size.
  EXPECT_EQ(domain->size(), static_cast<size_t>(kThreads * kKeysEach));
  for (int t = 0; t < kThreads; ++t)
    for (int k = 0; k < kKeysEach; ++k)
      EXPECT_EQ((*domain)["t" + std::to_string(t) + "k" + std::to_string(k)], k);
}

TEST(Defaults, ConcurrentProcessesLoseNoKeys) {
  test::TempHome home;
  constexpr int kChildren = 4;
  constexpr int kKeysEach = 20;
  std::vector<pid_t> children;
  for (int c = 0; c < kChildren; ++c) {
    // A mutex inside one process would not be enough here: the four children share only the file
    // system, so the lock file has to order their writes.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      DefaultsStore store = DefaultsStore::standard();
      bool ok = true;
      for (int k = 0; k < kKeysEach; ++k)
        ok = store.set("p" + std::to_string(c) + "k" + std::to_string(k), k) && ok;
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  // All children must have ended before the file is read, or the 80 keys might not be there yet.
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto domain = DefaultsStore::standard().persistentDomain();
  ASSERT_TRUE(domain);
  EXPECT_EQ(domain->size(), static_cast<size_t>(kChildren * kKeysEach));
}

}  // namespace
}  // namespace quillbay::platform
