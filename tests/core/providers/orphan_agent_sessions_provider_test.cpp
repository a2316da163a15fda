/*
 * Exercises the provider that finds agent session folders whose recorded working folder no longer
 * exists, from reading a transcript to deleting its folder. The fixture builds projects under
 * .claude/projects in a temporary home; scan() turns them into a Finding, and clean() takes items
 * from that finding or made by hand. The tests follow the same path: projectFolder reads the
 * recorded folder, folderIsGone judges it, the scan adds age and size, and the clean deletes. Ages
 * are measured from one fixed now_, so a tree has to be written first and dated afterwards. Tests
 * about denied permissions run in a forked child, because root would not be denied.
 */
#include "core/providers/orphan_agent_sessions_provider.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/platform/launch_args.h"
#include "core/scan/catalog.h"
#include "core/scan/disk_usage.h"
#include "core/scan/project_folder.h"
#include "core/scan/scanner.h"
#include "tests/support/file_checks.h"
#include "tests/support/file_dates.h"
#include "tests/support/recipe_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;
using std::chrono::seconds;

// Number of bytes at the start of a transcript that are searched, 256 * 1024. The boundary test
// puts a match right at this limit and then one byte past it.
constexpr size_t kHead = 262144;
// Serves both as the user id and as the group id that the child takes on.
constexpr uid_t kNobody = 65534;

// Creates the parent folders first, since ofstream does not. Binary mode keeps the written length
// exact, which the boundary and size tests need, and the temporary stream is closed before the
// function returns.
void writeFile(const fs::path& path, std::string_view contents) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// One transcript line as Claude Code writes it.
std::string line(const std::string& cwd) {
  // The path goes in without JSON escaping, so callers pass paths that hold no quotes or
  // backslashes.
  return R"({"type":"user","sessionId":"0b1c","cwd":")" + cwd +
         R"(","message":"hi"})"
         "\n";
}

// Dates every entry below `root` (not root itself) to `date`.
void dateTree(const fs::path& root, Date date) {
  // Files written later carry a current date, so a test that adds files to a dated tree has to
  // call this again.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    test::setFileDates(entry.path(), date);
}

// Sums allocated blocks rather than file lengths, so the expected values follow the block size of
// the file system the tests run on.
std::int64_t allocated(const std::vector<fs::path>& paths) {
  std::int64_t sum = 0;
  for (const auto& path : paths) sum += DiskUsage::measure(path).allocated;
  return sum;
}

// Runs `body` in a forked child; as root (as in CI) the child first becomes "nobody" so
// that permissions are really denied, and the folders above `tree` are made passable for
// it. Returns the child's exit status, 90 when privileges could not be dropped.
int runUnprivileged(const fs::path& tree, const fs::path& stopAt,
                    const std::function<int()>& body) {
  const bool asRoot = ::geteuid() == 0;
  if (asRoot) {
    // The loop ends at the parent of stopAt, so stopAt itself is still made passable. That parent
    // has to lie above tree: otherwise the walk would reach "/", which is its own parent, and go
    // on forever.
    for (fs::path p = tree; p != stopAt.parent_path(); p = p.parent_path())
      fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
  }
  // Empties the stdio buffers before the fork; text still waiting in them would be copied into the
  // child and printed twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The order matters: the groups go first, then the group id, then the user id, because after
    // setuid the process has lost the right to change the other two.
    if (asRoot &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(90);
    const int code = body();
    // _exit skips exit handlers and destructors, which belong to the parent process and its
    // fixture. It does not flush stdio either, so that is done by hand.
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  // A failed fork, a failed wait and a child killed by a signal all give -1, which cannot be
  // mistaken for an exit status, as those run from 0 to 255.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Gives each test its own temporary home and a scan context that points at it. The default member
// initialisers run before the constructor body, so home_ and now_ are ready when the context is
// built from them.
class OrphanSessionsTest : public ::testing::Test {
 protected:
  OrphanSessionsTest() {
    context_ = test::fixtureContext(home_.home());
    context_.now = now_;
  }

  fs::path projects() const { return home_.path(".claude/projects"); }
  std::string inHome(std::string_view relative) const { return home_.path(relative).string(); }

  // A project folder with `sessions` transcripts that record `cwd`, all dated `age` ago.
  fs::path project(const std::string& name, const std::string& cwd, int sessions = 1,
                   seconds age = hours(48)) {
    const fs::path folder = projects() / name;
    fs::create_directories(folder);
    for (int i = 0; i < sessions; ++i)
      writeFile(folder / ("session-" + std::to_string(i) + ".jsonl"), line(cwd) + line(cwd));
    // Dating comes last, because writing the transcripts sets current dates. The project folder
    // itself keeps its fresh date, so the tests that expect an old project rely on the age being
    // taken from its contents.
    dateTree(folder, now_ - age);
    return folder;
  }

  Finding scan() const { return provider_.scan(recipe_, context_); }

  // Returns the failures by key, with an empty map when nothing failed. Step texts are collected
  // when `steps` is given and dropped when it is null.
  std::map<std::string, std::string> clean(const std::vector<FindingItem>& items,
                                           std::vector<std::string>* steps = nullptr) const {
    return provider_.clean(items, context_, [steps](const std::string& step) {
      if (steps) steps->push_back(step);
    });
  }

  test::TempHome home_;
  // Cut to whole seconds so that a date written to a file and read back by the scan compares
  // equal.
  Date now_ = std::chrono::floor<seconds>(std::chrono::system_clock::now());
  ScanContext context_;
  OrphanAgentSessionsProvider provider_;
  Recipe recipe_ = test::providerRecipe("ai.orphanSessions", ProviderID::orphanAgentSessions);
};

// --- Reading the recorded working folder -------------------------------------------------

TEST_F(OrphanSessionsTest, ProjectFolderReadsTheFirstRecordedWorkingFolder) {
  struct Case {
    std::string text;
    std::optional<std::string> cwd;
  };
  const Case cases[] = {
      {line("/Users/ann/src/app"), "/Users/ann/src/app"},
      {R"({"type":"summary"})"
       "\n" +
           line("/first") + line("/later"),
       "/first"},
      {R"({"cwd":"\/Users\/ann\/src\/app"})", "/Users/ann/src/app"},
      // An escaped quote ends the match; the backslash before it stays.
      {R"({"cwd":"/tmp/say \"hi\"/x"})", R"(/tmp/say \)"},
      {R"({"cwd":"/a\tb\u00e9"})", R"(/a\tb\u00e9)"},
      {R"({"cwd":""} {"cwd":"/second"})", "/second"},
      {R"({"cwd": "/spaced"})", std::nullopt},
      {R"({"cwd":"/never/closed)", std::nullopt},
      {R"({"type":"summary","summary":"no folder here"})", std::nullopt},
      {"{\"cwd\":\"/caf\xff\xfe/x\"}", "/caf\xEF\xBF\xBD\xEF\xBF\xBD/x"},
      {"", std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A separate folder for each row keeps an earlier transcript from answering for a later one.
    const fs::path folder = projects() / ("case-" + std::to_string(n++));
    writeFile(folder / "session.jsonl", c.text);
    EXPECT_EQ(projectFolder(folder), c.cwd) << c.text;
  }
  // A project folder that does not exist gives no value instead of an exception.
  EXPECT_EQ(projectFolder(projects() / "missing"), std::nullopt);
}

TEST_F(OrphanSessionsTest, OnlyTheFirst262144BytesOfATranscriptAreRead) {
  const std::string match = R"("cwd":"/edge")";
  const fs::path inside = projects() / "inside";
  // The match is 13 characters long, so 262131 spaces before it put its closing quote on the last
  // byte that is read.
  writeFile(inside / "s.jsonl", std::string(kHead - match.size(), ' ') + match);
  EXPECT_EQ(projectFolder(inside), "/edge");

  // One byte more and the closing quote falls outside; a later line does not count either.
  const fs::path beyond = projects() / "beyond";
  writeFile(beyond / "s.jsonl",
            std::string(kHead - match.size() + 1, ' ') + match + "\n" + line("/later"));
  EXPECT_EQ(projectFolder(beyond), std::nullopt);
}

TEST_F(OrphanSessionsTest, OnlyTheFirstThreeTranscriptsInListingOrderAreRead) {
  const fs::path folder = projects() / "four";
  for (const char* name : {"a.jsonl", "b.jsonl", "c.jsonl", "d.jsonl"})
    writeFile(folder / name, "{}\n");
  writeFile(folder / "notes.txt", line("/from/notes"));         // not a transcript
  writeFile(folder / ".jsonl", line("/from/hidden-nameless"));  // no extension at all
  // The listing order depends on the file system. The test therefore records it by iterating the
  // folder itself and hands out contents by position, not by name.
  std::vector<fs::path> order;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".jsonl") order.push_back(entry.path());
  ASSERT_EQ(order.size(), 4u);

  // Rewriting a file keeps its directory entry, so the recorded order still holds. A path in the
  // fourth transcript is not found, while one in the third is, which places the limit exactly.
  writeFile(order[3], line("/fourth"));
  EXPECT_EQ(projectFolder(folder), std::nullopt);
  writeFile(order[2], line("/third"));
  EXPECT_EQ(projectFolder(folder), "/third");
}

TEST_F(OrphanSessionsTest, AFifoNamedLikeATranscriptDoesNotStopTheReading) {
  const fs::path folder = projects() / "fifo";
  fs::create_directories(folder);
  // Opening a FIFO for reading normally blocks until a writer appears, so a reader that opened
  // this one like a regular file would hang here.
  ASSERT_EQ(::mkfifo((folder / "pipe.jsonl").c_str(), 0600), 0);
  writeFile(folder / "real.jsonl", line("/after/fifo"));
  EXPECT_EQ(projectFolder(folder), "/after/fifo");
}

// --- Deciding that a folder is gone ------------------------------------------------------

TEST_F(OrphanSessionsTest, FolderIsGoneOnlyWhenProvablyMissing) {
  home_.folder("src/here");
  home_.file("file.txt", "x");
  const std::string home = home_.home().string();
  // The process id makes the absolute paths outside the temporary home unlikely to exist on the
  // machine.
  const std::string pid = std::to_string(::getpid());
  struct Case {
    std::string path;
    bool noPrompts;
    bool gone;
  };
  // A path counts as gone when its absence can be established, however many levels are missing.
  // Places that may be absent just for now give false: below /Volumes, /media, /run/media and
  // /mnt, and in the two cloud folders under Library. The same Documents path gives true or false
  // depending on noPrompts alone.
  const Case cases[] = {
      {inHome("src/here"), false, false},
      {inHome("src/gone"), false, true},
      {inHome("src/gone/deeper/still"), false, true},
      {inHome("src/../src/gone"), false, true},
      {"~/src/gone", false, true},
      {"src/gone", false, false},               // relative: cannot be judged
      {inHome("file.txt/sub"), false, false},   // ENOTDIR, not ENOENT
      {inHome("Documents/gone"), true, false},  // consent folder under --no-prompts
      {inHome("Documents/gone"), false, true},
      {inHome("Desktop"), true, false},
      {inHome("Library/CloudStorage/Drive/gone"), false, false},
      {inHome("Library/Mobile Documents/gone"), false, false},
      {"/Volumes/quillbay-absent-" + pid + "/src/app", false, false},
      {"/Volumes", false, false},
      {"/media/ann/quillbay-absent-" + pid + "/proj", false, false},
      {"/run/media/ann/quillbay-absent-" + pid + "/proj", false, false},
      {"/mnt/quillbay-absent-" + pid + "/proj", false, false},
      {"/quillbay-gone-" + pid + "/app", false, true},  // nearest existing parent is "/"
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(folderIsGone(c.path, home, c.noPrompts), c.gone)
        << c.path << (c.noPrompts ? " (--no-prompts)" : "");
  }
}

TEST_F(OrphanSessionsTest, AParentThatCannotBeOpenedMeansNotGone) {
  const fs::path locked = home_.folder("locked");
  const fs::path open = home_.folder("open");
  // Search permission only: the missing child can be looked up, the folder not listed.
  fs::permissions(locked, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  // The contrast case: others may list this folder as well, so the same kind of missing child has
  // to count as gone here.
  fs::permissions(open, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const std::string home = home_.home().string();
  // Expectations that fail in the child would be lost to the parent, so the result travels as an
  // exit code: 1 for the locked folder, 2 for the open one.
  const int code = runUnprivileged(home_.home(), home_.root(), [&] {
    if (folderIsGone((locked / "project/app").string(), home, false)) return 1;
    if (!folderIsGone((open / "project/app").string(), home, false)) return 2;
    return 0;
  });
  // Restored before the assertions, since a failing ASSERT returns at once and would leave a
  // folder in the temporary home that its owner cannot list.
  fs::permissions(locked, fs::perms::owner_all);
  ASSERT_NE(code, 90) << "could not drop privileges";
  EXPECT_EQ(code, 0);
}

// --- Scan --------------------------------------------------------------------------------

TEST_F(OrphanSessionsTest, ScanOffersOnlyProjectsWhoseFolderIsGone) {
  home_.folder("src/here");
  const fs::path gone = project("-src-gone", inHome("src/gone"), 2);
  project("-src-here", inHome("src/here"));
  // A folder missing below /media may sit on a drive that is not attached, so the project is not
  // offered.
  project("-unplugged", "/media/ann/quillbay-absent-" + std::to_string(::getpid()) + "/proj");
  project("-relative", "src/gone");
  // Both files record a missing folder, but the first is not a transcript and the second lies
  // directly in projects instead of in a project folder.
  writeFile(projects() / "-no-transcript" / "notes.txt", line(inHome("src/gone")));
  writeFile(projects() / "stray-file.jsonl", line(inHome("src/gone")));

  const Finding finding = scan();
  EXPECT_EQ(finding.id(), "ai.orphanSessions");
  EXPECT_TRUE(finding.blockedBy.empty());
  EXPECT_FALSE(finding.skippedNote || finding.unavailableReason);
  EXPECT_TRUE(finding.kept.empty());
  ASSERT_EQ(finding.items.size(), 1u);
  const FindingItem& item = finding.items[0];
  // The path of the project folder is both the item's id and its token; the token is what the
  // clean works from.
  EXPECT_EQ(item.id, gone.string());
  EXPECT_EQ(item.token, gone.string());
  EXPECT_EQ(item.url, std::nullopt);
  EXPECT_EQ(item.label, "~/src/gone");
  EXPECT_EQ(item.detail, "2 session files · folder no longer exists");
  EXPECT_EQ(item.bytes, allocated({gone / "session-0.jsonl", gone / "session-1.jsonl"}));
  EXPECT_GT(item.bytes, 0);
  EXPECT_EQ(item.modified, now_ - hours(48));
}

TEST_F(OrphanSessionsTest, EveryTopLevelEntryButMemoryIsCountedAndMeasured) {
  const fs::path one = project("-one", inHome("gone/one"));
  // Large enough to show up in the measured size if memory were included.
  writeFile(one / "memory" / "MEMORY.md", std::string(200000, 'm'));
  const fs::path three = project("-three", inHome("gone/three"));
  // With its transcript this project has three entries: a hidden file counts too, and a subfolder
  // counts as one whatever it holds, though its contents are measured.
  writeFile(three / ".hidden", "h");
  writeFile(three / "tool-results" / "r.txt", "r");
  // The two files above were written after project() had set its dates, and would otherwise make
  // the project look recently used.
  dateTree(three, now_ - hours(48));
  // A fresh memory does not make the project recent.
  test::setFileDates(one / "memory" / "MEMORY.md", now_ - hours(1));

  const Finding finding = scan();
  ASSERT_EQ(finding.items.size(), 2u);
  // Looking items up by id keeps the checks independent of the order in which the scan returns
  // them.
  std::map<std::string, FindingItem> byID;
  for (const FindingItem& item : finding.items) byID[item.id] = item;
  EXPECT_EQ(byID[one.string()].detail, "1 session file · folder no longer exists");
  EXPECT_EQ(byID[one.string()].bytes, allocated({one / "session-0.jsonl"}));
  EXPECT_EQ(byID[three.string()].detail, "3 session files · folder no longer exists");
  EXPECT_EQ(byID[three.string()].bytes,
            allocated({three / "session-0.jsonl", three / ".hidden", three / "tool-results"}));
}

// The item stands for the entries a clean removes: they are its places, so the scan's claim
// pass weighs them. A transcript also old enough for "Old agent transcripts" stays with this
// earlier recipe alone, and the findings together count each byte once.
TEST_F(OrphanSessionsTest, EachTranscriptIsCountedOnceAcrossFindings) {
  const fs::path gone = project("-gone", inHome("gone"), 2, hours(24 * 90));
  writeFile(gone / "tool-results" / "r.txt", std::string(9000, 'r'));
  // Brings tool-results, written after project(), to the same age as the transcripts.
  dateTree(gone, now_ - hours(24 * 90));
  const std::vector<fs::path> entries = {gone / "session-0.jsonl", gone / "session-1.jsonl",
                                         gone / "tool-results"};

  const Finding finding = scan();
  ASSERT_EQ(finding.items.size(), 1u);
  std::vector<ItemPlace> places = finding.items[0].places;
  // The order of the places is not fixed, so they are sorted by path. The expected entries are
  // already listed that way: session-0, session-1, tool-results.
  std::sort(places.begin(), places.end(),
            [](const ItemPlace& a, const ItemPlace& b) { return a.path < b.path; });
  std::vector<ItemPlace> expected;
  for (const fs::path& entry : entries) expected.push_back({entry, allocated({entry})});
  EXPECT_EQ(places, expected);

  const std::vector<Finding> findings =
      Scanner(context_, {*Catalog::find("ai.orphanSessions"), *Catalog::find("ai.oldSessions")})
          .scan({}, [] { return false; });
  // The indexes follow the order of the recipes given to the scanner: the first finding holds all
  // three entries and the second is left with none.
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].totalBytes(), allocated(entries));
  EXPECT_TRUE(findings[1].items.empty()) << findings[1].items.size();
}

TEST_F(OrphanSessionsTest, ProjectsUsedWithinTheLastDayAreLeftOut) {
  struct Case {
    seconds age;
    bool offered;
  };
  // The limit is one day and includes the day itself: 86399 seconds is one too few, 86400 is
  // enough. A date one hour in the future gives a negative age and counts as recent.
  const Case cases[] = {{hours(3), false},
                        {seconds(86399), false},
                        {seconds(86400), true},
                        {hours(72), true},
                        {-hours(1), false}};
  for (const Case& c : cases) {
    const std::string name = "-age-" + std::to_string(c.age.count());
    const fs::path folder = project(name, inHome("gone/" + name), 1, c.age);
    const Finding finding = scan();
    const bool found = std::any_of(finding.items.begin(), finding.items.end(),
                                   [&](const FindingItem& item) { return item.id == folder; });
    EXPECT_EQ(found, c.offered) << c.age.count() << " s old";
    // Lets the next row start from an empty projects folder.
    fs::remove_all(folder);
  }
}

TEST_F(OrphanSessionsTest, ProjectsWithNothingToRemoveAreLeftOut) {
  // The only transcript is a link (measured as itself, no blocks) next to the memory.
  writeFile(home_.path("elsewhere.jsonl"), line(inHome("gone/linked")));
  const fs::path folder = projects() / "-linked";
  fs::create_directories(folder / "memory");
  writeFile(folder / "memory" / "MEMORY.md", std::string(10000, 'm'));
  fs::create_symlink(home_.path("elsewhere.jsonl"), folder / "s.jsonl");
  dateTree(folder, now_ - hours(48));
  // Many file systems store a short link target in the inode, so the link takes no blocks. Where
  // it does take some, there would be something to remove and the expectation below would not
  // apply.
  if (DiskUsage::measure(folder / "s.jsonl").allocated != 0)
    GTEST_SKIP() << "symbolic links take blocks on this file system";
  // Establishes that the linked transcript is read and names a missing folder, so the empty scan
  // is not caused by an unknown path.
  ASSERT_EQ(projectFolder(folder), inHome("gone/linked"));
  EXPECT_TRUE(scan().items.empty());
}

TEST_F(OrphanSessionsTest, LabelsShortenOnlyTheHomeFolderItself) {
  const std::string pid = std::to_string(::getpid());
  project("-inside", inHome("src/app"));
  project("-outside", "/quillbay-gone-" + pid + "/app");
  // A sibling whose name only begins like the home folder keeps its full path.
  const std::string sibling = home_.home().string() + "other/app";
  project("-sibling", sibling);

  std::set<std::string> labels;
  for (const FindingItem& item : scan().items) labels.insert(item.label);
  EXPECT_EQ(labels,
            (std::set<std::string>{"~/src/app", "/quillbay-gone-" + pid + "/app", sibling}));
}

TEST_F(OrphanSessionsTest, ItemsComeLargestFirst) {
  const fs::path small = project("-small", inHome("gone/small"), 1);
  const fs::path large = project("-large", inHome("gone/large"), 1);
  writeFile(large / "big.jsonl", std::string(300000, 'x'));
  // big.jsonl arrived after project() had dated the folder; with its current date the larger
  // project would be left out as recently used.
  dateTree(large, now_ - hours(48));
  const Finding finding = scan();
  ASSERT_EQ(finding.items.size(), 2u);
  EXPECT_EQ(finding.items[0].id, large.string());
  EXPECT_EQ(finding.items[1].id, small.string());
}

TEST_F(OrphanSessionsTest, NoPromptsKeepsProjectsInConsentFolders) {
  project("-docs", inHome("Documents/gone"));
  // The launch arguments belong to the whole process, so they are saved here and put back before
  // the counts are compared; other tests would otherwise run with changed arguments.
  const std::vector<std::string> saved = platform::launchArguments();
  platform::setLaunchArguments(std::vector<std::string>{"quillbay", "--no-prompts"});
  const size_t withFlag = scan().items.size();
  platform::setLaunchArguments(std::vector<std::string>{"quillbay"});
  const size_t without = scan().items.size();
  platform::setLaunchArguments(saved);
  EXPECT_EQ(withFlag, 0u);
  EXPECT_EQ(without, 1u);
}

TEST_F(OrphanSessionsTest, NoProjectsFolderGivesAnEmptyFinding) {
  // Nothing has created .claude/projects at this point. A missing folder gives a finding that
  // still carries its id, not an error.
  const Finding finding = scan();
  EXPECT_EQ(finding.id(), "ai.orphanSessions");
  EXPECT_TRUE(finding.items.empty());
}

// --- Clean -------------------------------------------------------------------------------

TEST_F(OrphanSessionsTest, CleanDeletesEverythingButMemory) {
  const fs::path folder = project("-src-gone", inHome("src/gone"), 2);
  writeFile(folder / "memory" / "MEMORY.md", "remember this");
  writeFile(folder / ".hidden", "h");
  writeFile(folder / "tool-results" / "r.txt", "r");
  dateTree(folder, now_ - hours(48));
  const Finding finding = scan();
  ASSERT_EQ(finding.items.size(), 1u);

  std::vector<std::string> steps;
  EXPECT_TRUE(clean(finding.items, &steps).empty());
  // One step is reported for the item, naming its label, and not one for each deleted entry.
  EXPECT_EQ(steps, std::vector<std::string>{"Removing sessions for ~/src/gone"});
  // The remaining memory keeps the project folder from being empty, so the folder stays as well.
  EXPECT_EQ(test::namesIn(folder), std::set<std::string>{"memory"});
  EXPECT_EQ(test::namesIn(folder / "memory"), std::set<std::string>{"MEMORY.md"});
}

TEST_F(OrphanSessionsTest, CleanRemovesAProjectFolderLeftEmpty) {
  const fs::path folder = project("-src-gone", inHome("src/gone"), 3);
  EXPECT_TRUE(clean(scan().items).empty());
  EXPECT_FALSE(fs::exists(folder));
  // Removal stops at the project folder: projects stays even though it is now empty.
  EXPECT_TRUE(fs::exists(projects()));
}

TEST_F(OrphanSessionsTest, CleanTouchesOnlyTheListedItems) {
  const fs::path chosen = project("-chosen", inHome("gone/chosen"));
  const fs::path other = project("-other", inHome("gone/other"));
  const Finding finding = scan();
  ASSERT_EQ(finding.items.size(), 2u);
  // Passes on one of the two scanned items, so the clean has to go by its arguments and not by
  // what it could find itself.
  std::vector<FindingItem> picked;
  for (const FindingItem& item : finding.items)
    if (item.id == chosen.string()) picked.push_back(item);

  EXPECT_TRUE(clean(picked).empty());
  EXPECT_FALSE(fs::exists(chosen));
  EXPECT_EQ(test::namesIn(other), std::set<std::string>{"session-0.jsonl"});
}

TEST_F(OrphanSessionsTest, CleanPassesOverItemsWithoutToken) {
  const fs::path folder = project("-src-gone", inHome("src/gone"));
  // The token is left unset while the id holds a real project path, which shows that the clean
  // does not fall back on the id.
  const FindingItem item =
      FindingItem::make(folder.string(), std::nullopt, "~/src/gone", std::nullopt, 4096);
  std::vector<std::string> steps;
  EXPECT_TRUE(clean({item}, &steps).empty());
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(test::namesIn(folder), std::set<std::string>{"session-0.jsonl"});
}

TEST_F(OrphanSessionsTest, CleanAsksTheGuardForEveryEntry) {
  const fs::path key = home_.file(".ssh/id_ed25519", "secret");
  // The new variable already hides the member function of the same name inside its own
  // initialiser, so the call needs this->.
  const fs::path project = this->project("-src-gone", inHome("src/gone"));
  const fs::path memory = project / "memory" / "MEMORY.md";
  writeFile(memory, "remember");
  // Tokens made by hand lead the clean straight to a protected folder and to memory itself, so the
  // refusal has to come from the check at deletion time and not from the scan.
  const auto item = [](const fs::path& token) {
    return FindingItem::make(std::nullopt, std::nullopt, "label", std::nullopt, 1, std::nullopt,
                             token.string());
  };

  const std::map<std::string, std::string> failures =
      clean({item(home_.path(".ssh")), item(project / "memory")});
  // Failures are keyed by the refused file and not by the token: the item for .ssh is reported
  // under id_ed25519 inside it.
  const std::map<std::string, std::string> expected = {
      {key.string(), "Inside a protected area"},
      {memory.string(), "Agent memory is never removed"}};
  EXPECT_EQ(failures, expected);
  EXPECT_TRUE(fs::exists(key));
  EXPECT_TRUE(fs::exists(memory));
  EXPECT_TRUE(fs::exists(project / "session-0.jsonl"));
}

TEST_F(OrphanSessionsTest, CleanRefusesEntriesReachedThroughASymbolicLink) {
  const fs::path real = home_.file("elsewhere/session.jsonl", line(inHome("src/gone")));
  fs::create_directories(projects());
  // Here the project folder is itself a link to a folder outside projects, so the path of its
  // entry and the file's real path differ.
  fs::create_symlink(real.parent_path(), projects() / "-linked");
  const FindingItem item = FindingItem::make(std::nullopt, std::nullopt, "~/src/gone", std::nullopt,
                                             1, std::nullopt, (projects() / "-linked").string());

  const std::map<std::string, std::string> failures = clean({item});
  // The key keeps the path through the link, while the message names the place it really leads to.
  const std::map<std::string, std::string> expected = {
      {(projects() / "-linked" / "session.jsonl").string(),
       "Reached through a symbolic link (really " + real.string() + ") — skipped to be safe"}};
  EXPECT_EQ(failures, expected);
  EXPECT_TRUE(fs::exists(real));
}

TEST_F(OrphanSessionsTest, CleanReportsADeletionThatFailsUnderTheEntrysPath) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs a folder the test user cannot change: runs as root, as nobody";
  const fs::path folder = project("-src-gone", inHome("src/gone"));
  const fs::path entry = folder / "session-0.jsonl";
  const FindingItem item = FindingItem::make(std::nullopt, std::nullopt, "~/src/gone", std::nullopt,
                                             1, std::nullopt, folder.string());
  // Root owns the folder; nobody may list it but not delete from it.
  fs::permissions(folder, fs::perms::others_read, fs::perm_options::add);
  // The helper starts at the project folder, so others can pass through it too and the deletion
  // fails for want of write permission alone. Code 1 means a wrong set of failures, 2 a message
  // without the system's reason.
  const int code = runUnprivileged(folder, home_.root(), [&] {
    const std::map<std::string, std::string> failures = clean({item});
    if (failures.size() != 1 || !failures.contains(entry.string())) return 1;
    return failures.at(entry.string()).find("Permission denied") != std::string::npos ? 0 : 2;
  });
  ASSERT_NE(code, 90) << "could not drop privileges";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fs::exists(entry));
  EXPECT_TRUE(fs::exists(folder));
}

}  // namespace
}  // namespace quillbay
