// `deep` against fixture trees: the snapshot's root size against `du -s -B1`, the folder tree
// and largest-file texts, growth since the stored snapshot, "--save" and "--full", and what
// goes to standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/disk/history_store.h"
#include "core/platform/shell.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/temp_home.h"

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;

// Each test lays out a folder tree in a temporary home, runs the real command on it as a child
// process and checks the printed report, the stored snapshot or standard error. The home is the
// state they share: the child saves its snapshot there and the test reads it back from the same
// place through HistoryStore. Most expected sizes are measured on the finished tree, because the
// blocks a file or folder takes depend on the filesystem. Order matters in the tests with several
// runs, since a saved snapshot or a filled cache changes what the next run prints.
constexpr std::int64_t MiB = 1'048'576;
// The setpriv arguments in SnapshotRootEqualsDu spell out the same number. The two must agree, or
// the tree would belong to a different user than the one scanning it.
constexpr uid_t kNobody = 65534;

// A file whose blocks are allocated without writing them.
void allocated(const fs::path& path, std::int64_t bytes) {
  fs::create_directories(path.parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A failed ASSERT leaves this helper but not the calling test, which goes on with an incomplete
  // tree and the failure recorded.
  ASSERT_GE(fd, 0) << path;
  // posix_fallocate returns the error number itself instead of setting errno, so anything but 0 is
  // a failure.
  ASSERT_EQ(::posix_fallocate(fd, 0, bytes), 0) << path;
  ::close(fd);
}

// Allocated bytes of the entry itself, without following a symbolic link, or -1 when it can't be
// read. st_blocks counts units of 512 bytes whatever the filesystem's block size: 2048 blocks make
// 1,048,576 bytes.
std::int64_t blocksOf(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_blocks) * 512;
}

// Rebuilds the date as the report prints it after "Since". Fractions of a second are lost and the
// offset is fixed text, which holds because gmtime_r gives UTC: the epoch becomes "1970-01-01
// 00:00:00 +0000".
std::string utcText(Date date) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
  std::tm parts{};
  ::gmtime_r(&seconds, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
  return text;
}

// The first report line: files, seconds, unreadable folders and reused units.
const std::regex kSummary(
    R"(^(\d+) files in \d+\.\d s, unreadable folders: (\d+), reused units: (\d+)$)");

// The "walked N files  <unit>" lines of QUILLBAY_DEBUG_UNITS, in order.
std::vector<std::pair<int, std::string>> walkedLines(const std::string& err) {
  // The unit runs to the end of the line, so a path with spaces stays whole. The iterator searches
  // rather than matches, so progress text before or between these lines is passed over. The regex
  // must outlive the iterator, which keeps a pointer to it.
  static const std::regex line(R"(walked (\d+) files  ([^\n]*)\n)");
  std::vector<std::pair<int, std::string>> out;
  for (std::sregex_iterator it(err.begin(), err.end(), line), end; it != end; ++it)
    out.emplace_back(std::stoi((*it)[1]), (*it)[2]);
  return out;
}

// googletest builds a new fixture object for each test, so each starts with its own home and no
// snapshot from another test. The members are public because the builders in TotalCase are plain
// lambdas that get the fixture by reference.
class DeepCommand : public ::testing::Test {
 public:
  std::string tree() const { return home.path("T").string(); }
  fs::path at(std::string_view relative) const { return home.path("T") / relative; }

  // Reads through a new store object on each call, after the child has ended. An empty result
  // means that no snapshot is stored, which several tests check for.
  std::optional<SizeSnapshot> latest() const { return HistoryStore().latestSnapshot(); }

  TempHome home;
};

// --- totals -----------------------------------------------------------------------------

struct TotalCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Takes the fixture as an argument because the cases are created before any test runs, when no
  // temporary home exists yet.
  std::function<void(DeepCommand&)> build;
  // What the deep scan leaves out that du counts: the contents of skipped folders.
  std::function<std::int64_t(DeepCommand&)> leftOut = [](DeepCommand&) { return 0; };
  bool noFullDiskAccess = false;
  // A case that sets this must create A/a/secret in its builder, since the test takes the
  // permissions of exactly that folder away.
  bool unreadable = false;  // run both measures as an unprivileged user
  int unreadableFolders = 0;
};

// The tree comes from DeepCommand and the case from WithParamInterface, so the plain TEST_F tests
// can use the same fixture without a parameter.
class DeepTotals : public DeepCommand, public ::testing::WithParamInterface<TotalCase> {};

// Scans the tree and measures it with du under the same user, then expects the root's size in the
// snapshot to be du's total less what the case says is left out. Both must run with equal rights,
// or a folder closed to one and open to the other would make the totals differ.
TEST_P(DeepTotals, SnapshotRootEqualsDu) {
  const TotalCase& c = GetParam();
  // At least the snapshot's size floor, so the root is kept in the snapshot.
  allocated(at("Filler/f/filler.bin"), 33 * MiB);
  c.build(*this);

  // Saving is what makes an exact comparison possible: the snapshot holds byte counts, the report
  // only formatted sizes.
  std::vector<std::string> deep = {"deep", tree(), "--save"};
  if (c.noFullDiskAccess) deep.push_back("--no-fda");
  std::vector<std::string> du = {"-s", "-B1", tree()};
  Shell::Output scan, measured;
  if (c.unreadable && ::geteuid() == 0) {
    // Root reads every folder: both measures run as nobody, who owns the tree.
    for (const auto& entry : fs::recursive_directory_iterator(home.root()))
      ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
    // The iterator above yields what is inside the root but not the root itself, so it needs its
    // own change of owner.
    ASSERT_EQ(::lchown(home.root().c_str(), kNobody, kNobody), 0);
    ::chmod(at("A/a/secret").c_str(), 0);
    const std::vector<std::string> as = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    std::vector<std::string> args = as;
    // A trial run before the real one: it fails both when setpriv can't be started and when the
    // user can't write to the home, where the snapshot must go.
    args.insert(args.end(), {"test", "-w", home.home().string()});
    if (Shell::run("setpriv", args, 10).status != 0)
      GTEST_SKIP() << "nobody cannot reach the temporary folder (or setpriv is missing)";
    args = as;
    args.push_back(cliPath());
    args.insert(args.end(), deep.begin(), deep.end());
    // setpriv passes the environment on, so the scan still saves into the temporary home where
    // latest() looks.
    scan = Shell::run("setpriv", args, 300);
    args = as;
    args.push_back("du");
    args.insert(args.end(), du.begin(), du.end());
    measured = Shell::run("setpriv", args, 60);
  } else {
    if (c.unreadable) ::chmod(at("A/a/secret").c_str(), 0);
    scan = Shell::run(cliPath(), deep, 300);
    measured = Shell::run("du", du, 60);
  }
  // du's status is deliberately not compared: it reports an error for a folder it can't read, yet
  // still prints the total.
  ASSERT_EQ(scan.status, 0) << scan.out << scan.err;
  ASSERT_EQ(reportLines({scan.status, scan.out, scan.err}).back(), "snapshot saved");
  std::smatch summary;
  const std::vector<std::string> lines = reportLines({scan.status, scan.out, scan.err});
  ASSERT_GE(lines.size(), 2u);
  // reportLines drops the volume line and the empty line after it, but the report opens with an
  // empty line of its own, so the summary is at index 1.
  ASSERT_TRUE(std::regex_match(lines[1], summary, kSummary)) << lines[1];
  EXPECT_EQ(std::stoi(summary[2]), c.unreadableFolders);
  // Opened again so that an unprivileged user can list and remove the folder when the temporary
  // home is cleared.
  if (c.unreadable) ::chmod(at("A/a/secret").c_str(), 0755);

  std::optional<SizeSnapshot> snapshot = latest();
  ASSERT_TRUE(snapshot);
  ASSERT_EQ(snapshot->root, tree());
  ASSERT_TRUE(snapshot->sizes.contains(tree()));
  // stoll stops at the tab that du puts between the number and the path, so the output needs no
  // splitting.
  EXPECT_EQ(snapshot->sizes.at(tree()), std::stoll(measured.out) - c.leftOut(*this));
}

// `from` must already exist and `to` must not, or create_hard_link throws; builders therefore
// write the file first.
void link(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::create_hard_link(from, to);
}

// Writes real content, so it suits small files; 0 bytes gives an empty file that still counts as
// one.
void file(const fs::path& path, std::size_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << std::string(bytes, 'x');
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DeepTotals,
    ::testing::Values(TotalCase{"HardLinksInOneUnit",
                                [](DeepCommand& t) {
                                  file(t.at("A/a/one"), 300'000);
                                  link(t.at("A/a/one"), t.at("A/a/deeper/two"));
                                }},
                      TotalCase{"HardLinksAcrossUnits",
                                [](DeepCommand& t) {
                                  // The three names lie in three different second-level folders,
                                  // which are walked as separate units, so the 300,000 bytes count
                                  // once only if the units' findings are reconciled.
                                  file(t.at("A/a/one"), 300'000);
                                  link(t.at("A/a/one"), t.at("B/b/two"));
                                  link(t.at("A/a/one"), t.at("A/z/three"));
                                }},
                      TotalCase{"HardLinksAtTheTopLevels",
                                [](DeepCommand& t) {
                                  // These names lie in the root or directly in a first-level
                                  // folder, outside any unit, so the link must be recognised
                                  // without a unit's walk.
                                  file(t.at("one"), 300'000);
                                  link(t.at("one"), t.at("two"));
                                  file(t.at("A/three"), 200'000);
                                  link(t.at("A/three"), t.at("B/four"));
                                }},
                      TotalCase{"HardLinksAtTheTopLevelAndInAUnit",
                                [](DeepCommand& t) {
                                  // One name is outside the units and the other inside one, so the
                                  // same file is met in both parts of the scan.
                                  file(t.at("one"), 300'000);
                                  link(t.at("one"), t.at("A/a/two"));
                                  file(t.at("A/three"), 200'000);
                                  link(t.at("A/three"), t.at("B/b/four"));
                                }},
                      TotalCase{"SparseFiles",
                                [](DeepCommand& t) {
                                  fs::create_directories(t.at("A/a"));
                                  for (const char* name : {"sparse", "A/a/sparse"}) {
                                    std::ofstream(t.at(name)) << "x";
                                    // The length becomes 1 GiB while only the first byte was
                                    // written. A scan that added up lengths would be about 2 GiB
                                    // above du for the two files.
                                    fs::resize_file(t.at(name), 1LL << 30);
                                  }
                                }},
                      TotalCase{"LinksToFolders",
                                [](DeepCommand& t) {
                                  file(t.at("A/a/one"), 5'000);
                                  // The three links lead to a folder already counted, back up to A
                                  // from inside it, and out of the tree. Following them would
                                  // count twice, loop or add foreign files.
                                  fs::create_directory_symlink(t.at("A"), t.at("top-link"));
                                  fs::create_directory_symlink("..", t.at("A/a/up"));
                                  fs::create_directory_symlink("/usr", t.at("A/usr"));
                                }},
                      TotalCase{"UnreadableFolder",
                                [](DeepCommand& t) {
                                  file(t.at("A/a/secret/inside/hidden"), 700'000);
                                  file(t.at("A/a/open"), 5'000);
                                },
                                // du cannot read it either; both count the folder's own entry.
                                [](DeepCommand&) { return 0; }, false, true, 1},
                      TotalCase{
                          "SkippedFoldersAtLevelTwoAndInAUnit",
                          [](DeepCommand& t) {
                            file(t.at("Library/CloudStorage/Drive/doc"), 400'000);
                            file(t.at("Library/Application Support/AddressBook/db"), 300'000);
                            file(t.at("Library/Application Support/Other/x"), 6'000);
                          },
                          // Left out whole at level 2; inside a unit only its own entry counts.
                          [](DeepCommand& t) {
                            // duBytes includes the folder's own entry, which the scan does count
                            // inside a unit, so that part is taken off again. With 4 KiB for the
                            // folder and 303,104 bytes for the file, 307,200 - 4,096 = 303,104 are
                            // left out.
                            const fs::path inUnit = t.at("Library/Application Support/AddressBook");
                            return duBytes(t.at("Library/CloudStorage")) + duBytes(inUnit) -
                                   blocksOf(inUnit);
                          },
                          true, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- report -----------------------------------------------------------------------------

TEST_F(DeepCommand, PrintsTheTreeAndTheLargestFiles) {
  // The sizes stand on both sides of what the report shows: 70 MiB is enough for a folder line but
  // not for the largest files, and folders of 1 and 5 MiB get no line. Projects comes first with
  // 591 MiB in total, ahead of 540 and 530.
  allocated(at("Projects/app/big.bin"), 520 * MiB);
  allocated(at("Projects/web/bundle.js"), 70 * MiB);
  allocated(at("Projects/small/notes.txt"), 1 * MiB);
  allocated(at(".cache/models/m.bin"), 530 * MiB);  // found by a walk, below a dot-folder
  allocated(at(".docker/disk.raw"), 540 * MiB);     // directly in a dot-folder
  allocated(at("Music/song.mp3"), 5 * MiB);

  CliRun run = runCli({"deep", tree()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = reportLines(run);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "");
  std::smatch summary;
  ASSERT_TRUE(std::regex_match(lines[1], summary, kSummary)) << lines[1];
  // Files too small to be listed still count here.
  EXPECT_EQ(summary[1], "6");
  EXPECT_EQ(summary[2], "0");
  EXPECT_EQ(summary[3], "0");
  const std::vector<std::string> rest(lines.begin() + 2, lines.end());
  // Comparing the whole rest of the report also proves that Music and Projects/small are absent.
  EXPECT_EQ(rest, (std::vector<std::string>{
                      column(duBytes(tree()), tree()),
                      column(duBytes(at("Projects")), "  Projects"),
                      column(duBytes(at("Projects/app")), "      app"),
                      column(duBytes(at("Projects/web")), "      web"),
                      column(duBytes(at(".docker")), "  .docker"),
                      column(duBytes(at(".cache")), "  .cache"),
                      column(duBytes(at(".cache/models")), "      models"),
                      "",
                      "Largest files:",
                      column(blocksOf(at(".docker/disk.raw")), "~/T/.docker/disk.raw"),
                      column(blocksOf(at(".cache/models/m.bin")), "[app] ~/T/.cache/models/m.bin"),
                      column(blocksOf(at("Projects/app/big.bin")), "~/T/Projects/app/big.bin"),
                  }));
}

TEST_F(DeepCommand, ListsAtMostTwelveFoldersWithThreeOfTheirsEach) {
  // Fourteen folders of five exceed both limits. Sizes run from 65 to 82 MiB, about 5 GiB
  // together, which the filesystem must have free although nothing is written.
  for (int i = 0; i < 14; ++i)
    for (int j = 0; j < 5; ++j)
      allocated(at("F" + std::to_string(i) + "/s" + std::to_string(j) + "/x"), (65 + i + j) * MiB);
  CliRun run = runCli({"deep", tree()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = reportLines(run);
  const auto heading = std::find(lines.begin(), lines.end(), "Largest files:");
  ASSERT_NE(heading, lines.end());
  // Summary and root, then 12 folders of 1 + 3 lines, then the empty line.
  EXPECT_EQ(heading - lines.begin(), 2 + 1 + 12 * 4 + 1);
  // F13 holds 78 + 79 + 80 + 81 + 82 = 400 MiB, the most of the fourteen, and s4 is its largest
  // part.
  EXPECT_EQ(lines[3], column(duBytes(at("F13")), "  F13"));
  EXPECT_EQ(lines[4], column(duBytes(at("F13/s4")), "      s4"));
}

TEST_F(DeepCommand, AMissingRootGivesZeroFiles) {
  const std::string missing = home.path("nowhere/at/all").string();
  CliRun run = runCli({"deep", missing});
  // Without "--save" a missing root is no error; the next test expects status 1 for the same path
  // with it.
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = reportLines(run);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_TRUE(std::regex_match(
      lines[1], std::regex(R"(^0 files in \d+\.\d s, unreadable folders: 0, reused units: 0$)")))
      << lines[1];
  EXPECT_EQ(lines[2], column(0, missing));
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "Largest files:");
}

// Saving the measure of a folder that isn't there would store an empty tree: an error
// instead, and nothing saved (a file is no folder either).
TEST_F(DeepCommand, SavingAMissingRootIsAnErrorAndSavesNothing) {
  home.file("a-file", "x");
  for (const fs::path& root : {home.path("nowhere/at/all"), home.path("a-file")}) {
    SCOPED_TRACE(root.string());
    CliRun run = runCli({"deep", root.string(), "--save"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.lines().back(), "Couldn't save the snapshot: no folder at " + root.string());
    EXPECT_FALSE(latest());
  }
}

// --- growth and saving -----------------------------------------------------------------

TEST_F(DeepCommand, GrowthIsSinceTheStoredSnapshot) {
  // Large enough to pass the snapshot's size floor, so Projects/app has an entry that the sizes.at
  // calls below can read.
  allocated(at("Projects/app/base.bin"), 40 * MiB);
  CliRun first = runCli({"deep", tree()});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out.find("\nSince "), std::string::npos) << "nothing stored yet";
  EXPECT_NE(first.lines().back(), "snapshot saved");
  EXPECT_FALSE(latest()) << "no snapshot without --save";

  CliRun saved = runCli({"deep", "--full", tree(), "--save"});  // the folder after a flag
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.lines().back(), "snapshot saved");
  const std::optional<SizeSnapshot> before = latest();
  ASSERT_TRUE(before);

  allocated(at("Projects/app/new.bin"), 600'000'000);
  CliRun second = runCli({"deep", tree(), "--save"});
  ASSERT_EQ(second.status, 0) << second.err;
  const std::optional<SizeSnapshot> after = latest();
  ASSERT_TRUE(after);
  const std::string app = at("Projects/app").string();
  const std::int64_t grown = after->sizes.at(app) - before->sizes.at(app);
  // Not an exact comparison: files take whole blocks, so with 4 KiB blocks 600,000,000 bytes
  // occupy 600,002,560.
  EXPECT_GE(grown, 600'000'000);
  // Only the unit: Projects grew by the same and the root is never listed.
  const std::string expected = "\nSince " + utcText(before->date) + ":\n" +
                               column(grown, "~/T/Projects/app") + "\nsnapshot saved\n";
  // The heading must carry the earlier snapshot's date although this run saves a new one, so the
  // comparison has to use what was stored before the save.
  EXPECT_TRUE(second.out.ends_with(expected)) << second.out;

  // Removed again: a shrinkage, printed as a negative change, and nothing saved this time.
  fs::remove(at("Projects/app/new.bin"));
  CliRun third = runCli({"deep", tree()});
  ASSERT_EQ(third.status, 0) << third.err;
  // The tree is back to its first state while the stored snapshot is the second one, so the change
  // is the earlier growth with its sign reversed.
  const std::int64_t shrunk = before->sizes.at(app) - after->sizes.at(app);
  EXPECT_TRUE(third.out.ends_with("\nSince " + utcText(after->date) + ":\n" +
                                  column(shrunk, "~/T/Projects/app") + "\n"))
      << third.out;
  // The expected line above is made with the same formatter, so this checks separately that a
  // minus sign really appears.
  EXPECT_NE(column(shrunk, "x").find('-'), std::string::npos);
}

// A relative root is stored as the absolute folder it named, so a run from elsewhere compares
// like with like; a relative root an older version stored is not compared against at all.
TEST_F(DeepCommand, SavedRootsAreAbsoluteWhereverTheRunStarts) {
  allocated(at("Projects/app/base.bin"), 600'000'000);
  home.folder("Elsewhere/deeper");
  // runCli can't choose a working folder, hence the variant with input. From Projects/app, "../.."
  // is the tree's root.
  CliRun saved = runCliWithInput({"deep", "../..", "--save"}, "", at("Projects/app"));
  ASSERT_EQ(saved.status, 0) << saved.err;
  const std::optional<SizeSnapshot> stored = latest();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->root, tree());
  for (const auto& [path, bytes] : stored->sizes) EXPECT_TRUE(path.starts_with(tree())) << path;

  const std::string since = "\nSince " + utcText(stored->date) + ":\n";
  CliRun elsewhere = runCliWithInput({"deep", "../../T/"}, "", home.path("Elsewhere/deeper"));
  ASSERT_EQ(elsewhere.status, 0) << elsewhere.err;
  // Ending right after the heading means the snapshot was accepted as one of the same root, with
  // no change to list.
  EXPECT_TRUE(elsewhere.out.ends_with(since)) << elsewhere.out;

  SizeSnapshot legacy = *stored;
  legacy.root = "../..";
  // One second later makes this the latest snapshot. The good one is still stored, but the last
  // run is expected not to fall back to it.
  legacy.date += std::chrono::seconds(1);
  legacy.sizes = {{"../../Projects", 900'000'000}};
  ASSERT_TRUE(HistoryStore().save(legacy));
  CliRun afterLegacy = runCliWithInput({"deep", "."}, "", at(""));
  ASSERT_EQ(afterLegacy.status, 0) << afterLegacy.err;
  EXPECT_EQ(afterLegacy.out.find("\nSince "), std::string::npos) << afterLegacy.out;
}

TEST_F(DeepCommand, AFailedSaveIsReportedWithStatusOne) {
  allocated(at("A/a/x"), 40 * MiB);
  // A file where the snapshots folder should be: no snapshot can be written.
  home.file(".local/share/Quillbay/snapshots", "in the way");
  CliRun run = runCli({"deep", tree(), "--save"});
  EXPECT_EQ(run.status, 1);
  const std::string last = run.lines().back();
  const std::string prefix = "Couldn't save the snapshot: ";
  EXPECT_TRUE(last.starts_with(prefix)) << last;
  // The search starts after the prefix: the reason given must name the folder that couldn't be
  // used.
  EXPECT_NE(last.find(home.path(".local/share/Quillbay/snapshots").string(), prefix.size()),
            std::string::npos)
      << last;
  EXPECT_EQ(run.out.find("snapshot saved"), std::string::npos);
}

// --- standard error ------------------------------------------------------------------------

TEST_F(DeepCommand, StandardErrorHoldsOnlyProgress) {
  for (int d = 0; d < 10; ++d)
    for (int f = 0; f < 1000; ++f)
      file(at("Code/repo/d" + std::to_string(d) + "/f" + std::to_string(f)), 0);
  // Removes the variable if the caller has set it, since its "walked" lines would break the match
  // below.
  ScopedEnv quiet("QUILLBAY_DEBUG_UNITS", std::nullopt);
  CliRun run = runCli({"deep", tree()});
  ASSERT_EQ(run.status, 0);
  // The whole output must consist of progress texts, each opened by a carriage return and closed
  // by ten spaces; a single newline would fail the match.
  EXPECT_TRUE(std::regex_match(run.err, std::regex("(\r[0-9]+ files… [^\r\n]* {10})+"))) << run.err;
  EXPECT_NE(run.err.find("\r8192 files… Code"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find('\r'), std::string::npos);
}

TEST_F(DeepCommand, DebugUnitsListsTheBusiestWalksAndABigFolderIsSplitNextTime) {
  for (int s = 0; s < 40; ++s)
    for (int f = 0; f < 1000; ++f)
      file(at("Big/box/s" + std::to_string(s) + "/f" + std::to_string(f)), 0);
  for (int u = 0; u < 5; ++u) file(at("Other/u" + std::to_string(u) + "/x"), 10);
  ScopedEnv debug("QUILLBAY_DEBUG_UNITS", "");  // present, even empty

  CliRun first = runCli({"deep", tree()});
  ASSERT_EQ(first.status, 0);
  auto walked = walkedLines(first.err);
  // One line for Big/box and one for each of the five folders in Other.
  ASSERT_EQ(walked.size(), 6u) << first.err;
  EXPECT_EQ(walked[0], std::make_pair(40'000, at("Big/box").string()));

  CliRun second = runCli({"deep", tree()});
  ASSERT_EQ(second.status, 0);
  walked = walkedLines(second.err);
  // Big/box now counts as forty units of 1,000 files, of which twelve are listed. They outrank the
  // one-file units of Other, and as they tie, the loop doesn't ask which twelve appear.
  ASSERT_EQ(walked.size(), 12u) << second.err;
  for (const auto& [files, unit] : walked) {
    EXPECT_EQ(files, 1000) << unit;
    EXPECT_TRUE(unit.starts_with(at("Big/box").string() + "/s")) << unit;
  }

  // --full reads no cache: nothing is split, nothing reused.
  CliRun full = runCli({"deep", tree(), "--full"});
  ASSERT_EQ(full.status, 0);
  walked = walkedLines(full.err);
  ASSERT_FALSE(walked.empty());
  EXPECT_EQ(walked[0], std::make_pair(40'000, at("Big/box").string()));
  EXPECT_NE(full.out.find(", reused units: 0\n"), std::string::npos) << full.out;
}

}  // namespace
}  // namespace quillbay::test
