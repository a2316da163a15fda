/*
 * Checks how a snapshot of open paths and command lines is built, queried and cached. make()
 * rewrites both lists and sorts the open paths, uses() searches them as text, and isInUse() adds
 * the unknown flag and a try with symbolic links resolved. capture() fills a snapshot from the
 * process reader, which is either a fake installed through ScopedSeam or the real one. current()
 * keeps one snapshot for the whole process, so the cache tests reset it around each test, and
 * those that depend on age pass a FixedClock.
 */
#include "core/scan/in_use_snapshot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/platform/proc.h"
#include "core/platform/unique_fd.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;
using test::FakeProcessReader;

// One question to a snapshot: open and commandLines go to make(), path is what is asked, and
// expected is the answer of uses(). isInUse() must agree with it as long as the snapshot is not
// unknown.
struct UsesCase {
  const char* name;
  std::vector<std::string> open;
  std::vector<std::string> commandLines;
  std::string path;
  bool expected;
};

TEST(InUseSnapshotUses, AnswersFromOpenPathsAndCommandLines) {
  // The hyphen cases guard the search in the sorted list. "-" (0x2D) sorts before "/" (0x2F), so
  // "/a/b-x" stands between "/a/b" and "/a/b/c", and looking only at the first entry after "/a/b"
  // would miss the open file. A trailing slash in the asked path is not removed: "/a/b/" matches
  // an equal entry, but not "/a/b/c".
  const std::vector<UsesCase> cases = {
      {"private form of open file, short form asked",
       {"/private/var/folders/ab/T/x.lock"},
       {},
       "/var/folders/ab/T",
       true},
      {"private form of open file, private form asked",
       {"/private/var/folders/ab/T/x.lock"},
       {},
       "/private/var/folders/ab/T",
       true},
      {"private tmp without slash", {"/private/tmp"}, {}, "/tmp", true},
      {"siblings that only share a prefix", {"/a/bc", "/a/b-x"}, {}, "/a/b", false},
      {"sibling prefix, command line mentions it", {"/a/bc", "/a/b-x"}, {"vim /a/b"}, "/a/b", true},
      {"folder holding an open file", {"/a/b/c"}, {}, "/a/b", true},
      {"the open file itself", {"/a/b/c"}, {}, "/a/b/c", true},
      {"below an open file", {"/a/b/c"}, {}, "/a/b/c/d", false},
      {"open file after a sibling with a hyphen", {"/a/b-x", "/a/b/c"}, {}, "/a/b", true},
      {"open file among many before and after",
       {"/a", "/a/b ", "/a/b-1", "/a/b.x", "/a/b/z", "/a/c"},
       {},
       "/a/b",
       true},
      {"trailing slash, only something below open", {"/a/b/c"}, {}, "/a/b/", false},
      {"trailing slash, equal entry open", {"/a/b/"}, {}, "/a/b/", true},
      {"trailing slash, command line mentions it", {"/a/b/c"}, {"ls /a/b/"}, "/a/b/", true},
      {"command line is a plain substring test", {}, {"node /a/b-old/server.js"}, "/a/b", true},
      {"command line with private form", {}, {"cat /private/tmp/q"}, "/tmp/q", true},
      {"nothing matches", {"/x/y"}, {"sleep 30"}, "/a/b", false},
      {"empty snapshot", {}, {}, "/a", false},
  };
  for (const UsesCase& c : cases) {
    InUseSnapshot snapshot = InUseSnapshot::make(c.open, c.commandLines, false);
    EXPECT_EQ(snapshot.uses(c.path), c.expected) << c.name;
    EXPECT_EQ(snapshot.isInUse(c.path), c.expected) << c.name;
    // uses() ignores the flag; the strict test does not.
    InUseSnapshot unknown = InUseSnapshot::make(c.open, c.commandLines, true);
    EXPECT_EQ(unknown.uses(c.path), c.expected) << c.name;
    // The flag outweighs the lists, so even the cases expected to be false count as in use here.
    EXPECT_TRUE(unknown.isInUse(c.path)) << c.name;
  }
}

TEST(InUseSnapshotMake, NormalizesBothListsAndSortsOpenKeepingDuplicates) {
  // The input shows that the rewriting is plain text replacement. "/private/tmp" loses its first
  // part in the middle of a path too ("/x/private/tmp/y" becomes "/x/tmp/y"), and no component
  // boundary is needed after it ("/private/tmpx" becomes "/tmpx").
  InUseSnapshot snapshot = InUseSnapshot::make(
      {"/z", "/private/var/b", "/a/b/c", "/a/b-x", "/z", "/x/private/tmp/y", "/private/tmpx"},
      {"b /private/tmp/1", "a /private/var/2"}, false);
  EXPECT_EQ(snapshot.open, (std::vector<std::string>{"/a/b-x", "/a/b/c", "/tmpx", "/var/b",
                                                     "/x/tmp/y", "/z", "/z"}));
  // Command lines keep their order.
  EXPECT_EQ(snapshot.commandLines, (std::vector<std::string>{"b /tmp/1", "a /var/2"}));
  EXPECT_FALSE(snapshot.unknown);
  EXPECT_TRUE(InUseSnapshot::make({}, {}, true).unknown);
}

TEST(InUseSnapshotEmpty, HoldsNothingAndIsShared) {
  const InUseSnapshot& empty = InUseSnapshot::empty();
  EXPECT_TRUE(empty.open.empty());
  EXPECT_TRUE(empty.commandLines.empty());
  EXPECT_FALSE(empty.unknown);
  // Equal addresses show that one instance is handed out, not a fresh snapshot for each call.
  EXPECT_EQ(&empty, &InUseSnapshot::empty());
  EXPECT_FALSE(empty.isInUse("/"));
}

TEST(InUseSnapshotIsInUse, TriesThePathWithSymbolicLinksResolved) {
  test::TempHome home;
  fs::path held = home.file("target/model.bin", "x");
  // The snapshot must hold the fully resolved path, because isInUse() compares against the
  // resolved form and the temporary folder may itself lie behind a link.
  fs::path target = fs::canonical(held.parent_path());
  fs::path link = home.path("link");
  fs::create_directory_symlink(target, link);

  InUseSnapshot snapshot = InUseSnapshot::make({(target / "model.bin").string()}, {}, false);
  // uses() compares text only, and nothing open is spelled through the link. isInUse() resolves
  // link to target and then finds model.bin below it.
  EXPECT_FALSE(snapshot.uses(link.string()));
  EXPECT_TRUE(snapshot.isInUse(link.string()));
  EXPECT_TRUE(snapshot.isInUse((link / "model.bin").string()));
  // A path that cannot be resolved is judged as given.
  EXPECT_FALSE(snapshot.isInUse(home.path("missing").string()));
  EXPECT_FALSE(InUseSnapshot::empty().isInUse(link.string()));
}

TEST(InUseSnapshotIsInUse, UnknownCountsEveryPathAsInUseEvenMissingOnes) {
  InUseSnapshot snapshot = InUseSnapshot::make({}, {}, true);
  EXPECT_TRUE(snapshot.isInUse("/no/such/path/anywhere"));
  // The lists are empty, so the answer of isInUse() above comes from the flag alone.
  EXPECT_FALSE(snapshot.uses("/no/such/path/anywhere"));
}

// ---- capture through a fake process reader ----

platform::ProcessRow otherUsersRow(std::int32_t pid, std::string name) {
  platform::ProcessRow row = FakeProcessReader::row(pid, name, {name});
  row.uid = row.uid + 1;
  return row;
}

// Keeps the uid of the plain rows, so the kernelThread flag is the only thing that can exclude it.
platform::ProcessRow kernelThreadRow(std::int32_t pid) {
  platform::ProcessRow row = FakeProcessReader::row(pid, "kworker/0:1");
  row.kernelThread = true;
  return row;
}

TEST(InUseSnapshotCapture, ListsTheUsersOpenFilesWorkingFoldersAndCommandLines) {
  FakeProcessReader reader;
  reader.setRows({FakeProcessReader::row(10, "node", {"node", "/srv/app/server.js"}),
                  otherUsersRow(11, "postgres"),
                  FakeProcessReader::row(12, "kworker"),  // no arguments
                  FakeProcessReader::row(13, "vim", {"vim", "notes.txt"}),
                  kernelThreadRow(14)});
  reader.setOpenFiles(10, {"/srv/app/data.db", "/usr/bin/node"});
  reader.setWorkingFolder(10, "/srv/app");
  reader.setOpenFiles(11, {"/var/lib/postgres/base"});
  reader.setWorkingFolder(11, "/var/lib/postgres");
  // An empty list means a readable process with nothing open. That differs from setting no list,
  // which makes the files of a process unreadable.
  reader.setOpenFiles(12, {});
  reader.setOpenFiles(13, {"/home/u/.notes.txt.swp"});
  reader.setWorkingFolder(13, "/home/u");
  // Never asked: a kernel thread holds none of the user's files.
  reader.setOpenFiles(14, {"/srv/asked"});
  reader.setWorkingFolder(14, "/srv/asked-folder");
  // capture() takes no reader argument and reaches the fake through this seam. It is declared
  // after the reader, so it is removed before the reader is destroyed.
  platform::ScopedSeam<platform::ProcessReader> scoped(reader);

  InUseSnapshot snapshot = InUseSnapshot::capture();
  EXPECT_FALSE(snapshot.unknown);
  // Working folders are merged into the same sorted list as open files: "/srv/app" comes from
  // process 10's folder and "/srv/app/data.db" from its files.
  EXPECT_EQ(snapshot.open,
            (std::vector<std::string>{"/home/u", "/home/u/.notes.txt.swp", "/srv/app",
                                      "/srv/app/data.db", "/usr/bin/node"}));
  // Arguments are joined with single spaces. Process 12 has none and adds no empty entry.
  EXPECT_EQ(snapshot.commandLines,
            (std::vector<std::string>{"node /srv/app/server.js", "vim notes.txt"}));
  EXPECT_FALSE(snapshot.uses("/var/lib/postgres"));
}

TEST(InUseSnapshotCapture, IsUnknownWhenThePictureCannotBeTrusted) {
  const platform::ProcessRow shell = FakeProcessReader::row(20, "sh", {"sh"});
  const platform::ProcessRow agent = FakeProcessReader::row(21, "agent", {"agent"});

  struct Case {
    const char* name;
    std::vector<platform::ProcessRow> rows;
    bool agentReadable;
    bool expected;
  };
  // A snapshot is unknown when no process of this user was seen, whether the table is empty or
  // holds only other users. One unreadable process among several is not enough.
  const std::vector<Case> cases = {
      {"unreadable process table", {}, true, true},
      {"no process of this user", {otherUsersRow(30, "root")}, true, true},
      // Passed over as lsof -w does; the other processes still give a picture.
      {"files of one process hidden", {shell, agent}, false, false},
      {"everything readable", {shell, agent}, true, false},
  };
  for (const Case& c : cases) {
    FakeProcessReader reader;
    reader.setRows(c.rows);
    reader.setOpenFiles(20, {"/bin/sh"});
    if (c.agentReadable) reader.setOpenFiles(21, {"/usr/bin/agent"});
    // Root's files are readable in the fake, so the second case is unknown because of the owner
    // and not because of a failed read.
    reader.setOpenFiles(30, {"/sbin/init"});
    platform::ScopedSeam<platform::ProcessReader> scoped(reader);
    EXPECT_EQ(InUseSnapshot::capture().unknown, c.expected) << c.name;
  }
}

TEST(InUseSnapshotCapture, IsUnknownWhenNoPathIsOpenAtAll) {
  FakeProcessReader reader;
  reader.setRows({FakeProcessReader::row(40, "sleep", {"sleep", "30"})});
  // Entries that are not absolute paths are dropped, which leaves the open list empty. The command
  // line is still recorded, but it does not make the picture complete.
  reader.setOpenFiles(40, {"pipe:[123]"});  // nothing absolute, and no working folder
  platform::ScopedSeam<platform::ProcessReader> scoped(reader);
  InUseSnapshot snapshot = InUseSnapshot::capture();
  EXPECT_TRUE(snapshot.unknown);
  EXPECT_TRUE(snapshot.open.empty());
  EXPECT_EQ(snapshot.commandLines, std::vector<std::string>{"sleep 30"});
}

TEST(InUseSnapshotCapture, NoCommandLinesAndNoWorkingFolderAreNotFailures) {
  FakeProcessReader reader;
  reader.setRows({FakeProcessReader::row(50, "kthread")});
  reader.setOpenFiles(50, {"/dev/null"});
  platform::ScopedSeam<platform::ProcessReader> scoped(reader);
  InUseSnapshot snapshot = InUseSnapshot::capture();
  EXPECT_FALSE(snapshot.unknown);
  EXPECT_TRUE(snapshot.commandLines.empty());
  // One absolute path is enough to make the snapshot known, even with no arguments and no working
  // folder.
  EXPECT_EQ(snapshot.open, std::vector<std::string>{"/dev/null"});
}

// ---- capture of real processes ----

// A shell that opens `file` on descriptor 3 in `folder` and becomes `sleep`; killed and
// reaped when the test ends.
class HoldingChild {
 public:
  HoldingChild(const fs::path& folder, const fs::path& file) {
    // After the script text, "sh" becomes $0, the folder $1 and the file $2, so paths with spaces
    // need no quoting of their own. The last exec replaces the shell but keeps its pid and
    // descriptor 3, so pid() stays valid for sleep. If a step fails, the shell ends without
    // reaching sleep.
    std::vector<std::string> argv = {
        "/bin/sh",       "-c",         "cd \"$1\" && exec 3<\"$2\" && exec sleep 30", "sh",
        folder.string(), file.string()};
    // posix_spawn() wants writable strings and a closing null pointer. These pointers lead into
    // argv, which must stay unchanged until the call returns.
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    // posix_spawn() returns an error number, and pid_ has no defined value after a failure, so it
    // is set back to -1.
    if (posix_spawn(&pid_, argv[0].c_str(), nullptr, nullptr, pointers.data(), environ) != 0)
      pid_ = -1;
  }
  ~HoldingChild() {
    // This guard matters: kill() with -1 would signal every process the user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // Waiting after the kill collects the child, so no zombie is left for later captures to see.
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

TEST(InUseSnapshotCapture, SeesARealProcesssOpenFileAndWorkingFolder) {
  test::TempHome home;
  // The system reports open files and working folders by their resolved paths, so the expected
  // ones are resolved as well.
  fs::path file = fs::canonical(home.file("held/cache.db", "data"));
  fs::path folder = fs::canonical(home.folder("work"));
  fs::path idle = fs::canonical(home.folder("idle"));
  HoldingChild child(folder, file);
  ASSERT_GT(child.pid(), 0);

  // Wait until the shell has become sleep with the file open.
  bool ready = false;
  // At most 2000 rounds with pauses of 10 ms, about 20 seconds of waiting, which is less than the
  // 30 seconds the child sleeps.
  for (int i = 0; i < 2000 && !ready; ++i) {
    auto files = platform::processReader().openFiles(child.pid());
    auto cwd = platform::processReader().workingFolder(child.pid());
    // Both results may be absent while the child starts, so they are tested before they are
    // dereferenced. The exe link is checked because the shell already holds the file before it
    // becomes sleep, and the command line expected below is that of sleep.
    ready = files && cwd && *cwd == folder.string() &&
            std::find(files->begin(), files->end(), file.string()) != files->end() &&
            fs::read_symlink(fs::path("/proc") / std::to_string(child.pid()) / "exe").filename() ==
                "sleep";
    if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(ready) << "the child never held the file open";

  InUseSnapshot snapshot = InUseSnapshot::capture();
  EXPECT_TRUE(snapshot.uses(file.string()));
  EXPECT_TRUE(snapshot.uses(file.parent_path().string()));
  EXPECT_TRUE(snapshot.uses(folder.string()));
  EXPECT_TRUE(snapshot.isInUse(folder.string()));
  // The idle folder has the same parent as work but no user, so it shows that the answers above
  // are not simply true for everything.
  EXPECT_FALSE(snapshot.uses(idle.string()));
  EXPECT_NE(std::find(snapshot.commandLines.begin(), snapshot.commandLines.end(), "sleep 30"),
            snapshot.commandLines.end());
}

// The scanning process itself is no user of what it measures: a folder its own walk holds
// open on another thread must not keep that folder out as in use.
TEST(InUseSnapshotCapture, TheCapturingProcessOwnDescriptorsDoNotCount) {
  test::TempHome home;
  fs::path folder = fs::canonical(home.folder("cache/walked"));
  // Stays open until the test ends, so the descriptor exists throughout the capture.
  platform::UniqueFd walking(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Without an open descriptor the two negative checks below would pass without testing anything.
  ASSERT_TRUE(walking.valid());
  InUseSnapshot snapshot = InUseSnapshot::capture();
  EXPECT_FALSE(snapshot.uses(folder.string()));
  EXPECT_FALSE(snapshot.isInUse(folder.string()));
}

// ---- the process-wide cache ----

class InUseSnapshotCache : public ::testing::Test {
 protected:
  // The cache outlives a single test, so a snapshot left by an earlier one could satisfy current()
  // here and the capture would never run. Clearing it afterwards protects the tests that follow.
  void SetUp() override { InUseSnapshot::resetCacheForTesting(); }
  void TearDown() override { InUseSnapshot::resetCacheForTesting(); }

  // A capture that records how often it ran and tells its snapshots apart.
  InUseSnapshot::CaptureFunction counting() {
    // The function refers to the fixture's counter through this, so it must not be called after
    // the test ends.
    return [this] {
      int n = ++captures;
      return InUseSnapshot::make({"/capture/" + std::to_string(n)}, {}, false);
    };
  }

  test::FixedClock clock;
  // Atomic because the concurrency test calls its capture function from other threads.
  std::atomic<int> captures{0};
};

TEST_F(InUseSnapshotCache, CallsWithinMaxAgeShareOneCapture) {
  InUseSnapshot first = InUseSnapshot::current(3, clock, counting());
  // An age of 1 second is below the limit of 3, so the second call gets the cached snapshot.
  clock.advance(std::chrono::seconds(1));
  InUseSnapshot second = InUseSnapshot::current(3, clock, counting());
  EXPECT_EQ(captures, 1);
  EXPECT_EQ(first, second);
  // At exactly maxAge the snapshot is old.
  clock.advance(std::chrono::seconds(2));
  InUseSnapshot third = InUseSnapshot::current(3, clock, counting());
  EXPECT_EQ(captures, 2);
  EXPECT_EQ(third.open, std::vector<std::string>{"/capture/2"});
}

TEST_F(InUseSnapshotCache, MaxAgeZeroCapturesAnew) {
  InUseSnapshot::current(3, clock, counting());
  // The clock has not moved, so the cached snapshot has age 0. That is not below a limit of 0, and
  // each call captures again.
  InUseSnapshot::current(0, clock, counting());
  InUseSnapshot::current(0, clock, counting());
  EXPECT_EQ(captures, 3);
}

TEST_F(InUseSnapshotCache, AgeFollowsMonotonicTimeNotTheWallClock) {
  InUseSnapshot::current(3, clock, counting());
  // The system time set back an hour: the snapshot is not made younger by it...
  clock.setNow(clock.now() - std::chrono::hours(1));
  InUseSnapshot::current(3, clock, counting());
  EXPECT_EQ(captures, 1);
  // ...and goes stale as real time passes.
  clock.advance(std::chrono::seconds(4));
  // Monotonic time has advanced by 4 seconds, which is past the limit of 3, although the wall
  // clock still reads almost an hour earlier than at the start.
  InUseSnapshot::current(3, clock, counting());
  EXPECT_EQ(captures, 2);
}

TEST_F(InUseSnapshotCache, AgeCountsFromTheEndOfTheCapture) {
  auto slow = [this] {
    ++captures;
    // Makes the capture itself last 10 seconds. Counted from its start, the snapshot would be 12
    // seconds old at the second call; counted from its end it is 2, which is below 3.
    clock.advance(std::chrono::seconds(10));
    return InUseSnapshot::make({"/slow"}, {}, false);
  };
  InUseSnapshot::current(3, clock, slow);
  clock.advance(std::chrono::seconds(2));
  InUseSnapshot::current(3, clock, slow);
  EXPECT_EQ(captures, 1);
}

TEST_F(InUseSnapshotCache, AFailedCaptureIsCachedToo) {
  auto failing = [this] {
    ++captures;
    return InUseSnapshot::make({}, {}, true);
  };
  InUseSnapshot::current(3, clock, failing);
  // Passes a different capture function that would succeed, so an unknown result can only come
  // from the cache.
  EXPECT_TRUE(InUseSnapshot::current(3, clock, counting()).unknown);
  EXPECT_EQ(captures, 1);
}

TEST_F(InUseSnapshotCache, CallersArrivingDuringACaptureWaitAndShareIt) {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false, release = false;
  auto slow = [&] {
    ++captures;
    // The lock covers started and release. The wait gives it up while sleeping, so the test thread
    // can take it to set release.
    std::unique_lock lock(mutex);
    started = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
    return InUseSnapshot::make({"/shared"}, {}, false);
  };

  // Sized before the threads start, so each one writes to its own element and the vector never
  // moves.
  std::vector<InUseSnapshot> results(8);
  std::vector<std::thread> threads;
  threads.emplace_back([&] { results[0] = InUseSnapshot::current(3, clock, slow); });
  {
    // Holds the later callers back until the first capture is really running; otherwise one of
    // them might be the first to capture.
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return started; });
  }
  // The index is captured by value because the loop changes it while the threads run.
  for (size_t i = 1; i < results.size(); ++i)
    threads.emplace_back([&, i] { results[i] = InUseSnapshot::current(3, clock, slow); });
  // Give the late callers time to queue on the cache; if one came late it still shares the
  // cached snapshot, so this wait only makes the test stronger, never flaky.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  {
    std::lock_guard lock(mutex);
    // Set under the mutex so that the change cannot fall between the capture's check of release
    // and its going to sleep, which would lose the wake-up.
    release = true;
  }
  changed.notify_all();
  // All threads must have finished before results is read, since nothing else orders their writes
  // with the checks below.
  for (std::thread& t : threads) t.join();

  EXPECT_EQ(captures, 1);
  for (const InUseSnapshot& r : results) EXPECT_EQ(r.open, std::vector<std::string>{"/shared"});
}

TEST_F(InUseSnapshotCache, DefaultCurrentCapturesThroughTheProcessReader) {
  FakeProcessReader reader;
  reader.setRows({FakeProcessReader::row(60, "sh", {"sh"})});
  reader.setOpenFiles(60, {"/bin/sh"});
  platform::ScopedSeam<platform::ProcessReader> scoped(reader);
  // No clock or capture function is passed, so the defaults run. The limit of 60 seconds is long
  // enough that real time between the two calls does not age the snapshot out.
  InUseSnapshot first = InUseSnapshot::current(60);
  InUseSnapshot second = InUseSnapshot::current(60);
  // The process table was read once, so the second call was answered from the cache.
  EXPECT_EQ(reader.processCalls(), 1);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.open, std::vector<std::string>{"/bin/sh"});
}

}  // namespace
}  // namespace quillbay
