/*
 * Tests how a file system event journal tells which folders changed since a stored event id. A
 * scripted journal is put in through a seam; FSHistory::changedFolders asks it for its current id
 * and its name for the device, then receives batches of events from a second thread until one
 * carries historyDone. The tests check the folders and subtrees collected, the situations that
 * must give no answer, and that a started stream is also stopped. The path rules of
 * Changes::affects and the behaviour on Linux are tested without the script.
 */
#include "core/disk/fs_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "core/platform/seam.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using FSHistory::Changes;
using FSHistory::Event;
using namespace FSHistory::EventFlag;

// A journal that replays a script on a thread of its own, like a system event stream.
class ScriptedJournal final : public FSHistory::EventJournal {
 public:
  // The default request starts at 50, which this allows; 101 is the case just beyond it.
  std::uint64_t current = 100;
  // A device without an entry has no journal, which journalID answers with no value.
  std::map<dev_t, std::string> ids;
  std::vector<std::vector<Event>> batches;
  bool canStream = true;
  std::atomic<int> streams{0};
  std::atomic<int> stopped{0};

  std::uint64_t currentEventID() override { return current; }
  std::optional<std::string> journalID(dev_t device) override {
    const auto it = ids.find(device);
    if (it == ids.end()) return std::nullopt;
    return it->second;
  }
  // The path and starting id are ignored, so each call plays the same script. A null result means
  // that no stream could be made, and it is not counted.
  std::unique_ptr<FSHistory::EventStream> replay(const std::string&, std::uint64_t,
                                                 Deliver deliver) override {
    if (!canStream) return nullptr;
    streams += 1;
    // The batches are copied into the stream, so a test can assign new ones for its next case.
    return std::make_unique<Stream>(*this, batches, std::move(deliver));
  }

 private:
  struct Stream final : FSHistory::EventStream {
    // The thread starts during construction, so `deliver` may run before replay has returned. It
    // owns its script and callback and does not touch the half-built object.
    Stream(ScriptedJournal& owner, std::vector<std::vector<Event>> script, Deliver deliver)
        : owner_(owner), thread_([script = std::move(script), deliver = std::move(deliver)] {
            for (const auto& batch : script) deliver(batch);
          }) {}
    // Joining waits until the whole script was delivered, so no callback can arrive once the
    // stream is gone. Destroying the stream from inside `deliver` would make the thread join
    // itself.
    ~Stream() override {
      thread_.join();
      owner_.stopped += 1;
    }
    ScriptedJournal& owner_;
    std::thread thread_;
  };
};

dev_t deviceOf(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

class FSHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = home_.folder("root");
    home_.folder("root/Projects/app");
    // Journals are looked up by device, so the name is registered for the one that holds the root.
    journal_.ids[deviceOf(root_)] = "JOURNAL-A";
  }
  // The defaults form an acceptable request: 50 is above 0 and not beyond 100, and the stored name
  // equals the registered one. Each test changes only what it is about.
  std::optional<Changes> ask(std::uint64_t since = 50,
                             std::optional<std::string> stored = "JOURNAL-A", double timeout = 5) {
    return FSHistory::changedFolders(root_.string(), since, stored, timeout);
  }
  test::TempHome home_;
  fs::path root_;
  ScriptedJournal journal_;
  // Comes after the journal it refers to, so the override ends before the journal does.
  platform::ScopedSeam<FSHistory::EventJournal> seam_{journal_};
};

TEST_F(FSHistoryTest, NothingChangedGivesTwoEmptySets) {
  journal_.batches = {{{"", historyDone}}};
  EXPECT_EQ(ask(), Changes{});
  EXPECT_EQ(journal_.stopped, 1);
}

TEST_F(FSHistoryTest, CollectsFoldersAndSubtreesAsRealPaths) {
  fs::create_directory_symlink(root_ / "Projects", root_ / "P");
  // One path ends in a slash and one goes through the link P; both must come out as real paths,
  // /Projects and /Projects/app. mustScanSubDirs puts a path among the subtrees instead of the
  // folders.
  journal_.batches = {
      {{root_.string() + "/Projects/", 0}, {root_.string() + "/P/app", 0}},
      {{root_.string() + "/Library", mustScanSubDirs}, {"", historyDone}},
      {{root_.string() + "/late", 0}},  // live events after the end only widen the answer
  };
  const std::optional<Changes> changes = ask();
  ASSERT_TRUE(changes);
  EXPECT_TRUE(changes->folders.count(root_.string() + "/Projects"));
  EXPECT_TRUE(changes->folders.count(root_.string() + "/Projects/app"));
  EXPECT_TRUE(changes->subtrees.count(root_.string() + "/Library"));
  EXPECT_TRUE(changes->affects(root_.string() + "/Library/Containers/x"));
}

TEST_F(FSHistoryTest, AnswersNoneWhenTheReplayCannotBeTrusted) {
  struct Case {
    const char* name;
    std::uint64_t since;
    std::optional<std::string> stored;
    std::vector<std::vector<Event>> batches;
    bool canStream;
    // False where the request is turned down before a stream exists: a missing or different
    // journal name, an id of 0 or beyond the current one, or a journal that makes no stream.
    bool streamMade;
  };
  const std::string p = root_.string() + "/Projects";
  // The rows with a bad flag still end in historyDone, so it is the flag, not a missing end, that
  // must void the answer.
  const Case cases[] = {
      {"no stored journal", 50, std::nullopt, {{{"", historyDone}}}, true, false},
      {"another journal", 50, "JOURNAL-B", {{{"", historyDone}}}, true, false},
      {"event id 0", 0, "JOURNAL-A", {{{"", historyDone}}}, true, false},
      {"event id beyond the current", 101, "JOURNAL-A", {{{"", historyDone}}}, true, false},
      {"no stream", 50, "JOURNAL-A", {{{"", historyDone}}}, false, false},
      {"kernel dropped events",
       50,
       "JOURNAL-A",
       {{{p, kernelDropped}, {"", historyDone}}},
       true,
       true},
      {"user dropped events", 50, "JOURNAL-A", {{{p, userDropped}, {"", historyDone}}}, true, true},
      {"ids wrapped", 50, "JOURNAL-A", {{{p, eventIdsWrapped}, {"", historyDone}}}, true, true},
      {"root changed", 50, "JOURNAL-A", {{{p, rootChanged}, {"", historyDone}}}, true, true},
      {"replay never ends", 50, "JOURNAL-A", {{{p, 0}}}, true, true},
  };
  for (const Case& c : cases) {
    journal_.batches = c.batches;
    journal_.canStream = c.canStream;
    journal_.streams = 0;
    journal_.stopped = 0;
    // The timeout is short because the last row never sends historyDone and has to wait it out.
    EXPECT_EQ(ask(c.since, c.stored, 0.2), std::nullopt) << c.name;
    EXPECT_EQ(journal_.streams == 1, c.streamMade) << c.name;
    EXPECT_EQ(journal_.stopped, journal_.streams.load()) << c.name << ": the stream is stopped";
  }
}

TEST(FSHistoryAffects, FoldersAffectThemselvesAndTheirAncestorsSubtreesAlsoTheirInsides) {
  // A change in /a/b/c affects /a/b but not /a/b/cd, which only shares letters: paths are compared
  // by whole components.
  const Changes folder{{"/a/b/c"}, {}};
  const Changes subtree{{}, {"/a/b"}};
  struct Case {
    const Changes* changes;
    const char* path;
    bool affected;
  } cases[] = {
      {&folder, "/a/b", true},      {&folder, "/a/b/c", true},  {&folder, "/a/b/cd", false},
      {&folder, "/a/b/c/d", false}, {&subtree, "/a", true},     {&subtree, "/a/b", true},
      {&subtree, "/a/b/c/d", true}, {&subtree, "/a/bc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.changes->affects(c.path), c.affected) << c.path;
}

TEST(FSHistoryLinux, NoJournalMeansEveryUnitIsWalked) {
  // No seam is set here, so the platform's own journal answers. It reports 0, an id that
  // changedFolders turns down.
  EXPECT_EQ(FSHistory::currentEventID(), 0u);
  EXPECT_EQ(FSHistory::journalID("/"), std::nullopt);
  EXPECT_EQ(FSHistory::changedFolders("/", 1, "X", 1), std::nullopt);
  EXPECT_EQ(FSHistory::resolved("/definitely/not/here"), "/definitely/not/here");
}

}  // namespace
}  // namespace quillbay
