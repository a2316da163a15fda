/*
 * Runs the Trash code on real folders and checks the landed paths, the .trashinfo text and what
 * stays behind after a failure. Cases that need another file system mount a tmpfs in a forked
 * child, whose exit status carries the verdict; permission cases run in an unprivileged child. The
 * programs trash-list and trash-restore have to be in PATH, as they show whether other tools
 * understand the result. Further cases cover lists of moves with their callbacks, putting items
 * back, and replacing the process-wide mover.
 */
#include "core/platform/freedesktop_trash.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <set>

#include "core/platform/atomic_file.h"
#include "core/platform/system_error.h"
#include "tests/support/file_checks.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

// Passed to posix_spawnp, so the tools see the environment as the test has set it, with its
// temporary home.
extern char** environ;

namespace quillbay::platform {
namespace {

using test::withTmpfs;
namespace fs = std::filesystem;

// Builds the exact text expected in an info file. The path must already be percent-encoded:
// absolute for the home Trash, relative to the mount point for a Trash on another file system.
std::string infoText(const std::string& pathKey, const std::string& date) {
  return "[Trash Info]\nPath=" + pathKey + "\nDeletionDate=" + date + "\n";
}

// The DeletionDate= line of a .trashinfo.
std::string dateIn(const std::string& info) {
  auto start = info.find("DeletionDate=");
  if (start == std::string::npos) return "";
  // 13 is the length of "DeletionDate=".
  start += 13;
  return info.substr(start, info.find('\n', start) - start);
}

struct Ran {
  // Stays -1 when the program did not start or was ended by a signal, so a check for 0 fails in
  // those cases too.
  int status = -1;
  std::string out;  // standard output and standard error together
};

// Runs a program from PATH with `input` on its standard input, as the tests' user would.
Ran runTool(const std::vector<std::string>& argv, const std::string& input = "") {
  int in[2], out[2];
  // Close-on-exec keeps the pipe ends out of the child except for the copies made as 0, 1 and 2.
  // If the child inherited in[1], it would never see the end of its own input.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  std::vector<char*> args;
  // The C interface wants non-const pointers. They point into argv, which outlives the spawn.
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  Ran ran;
  if (spawned == 0 && !input.empty()) {
    // All the input is written before any output is read, so it must fit into the pipe; the
    // callers here send only "0\n".
    ssize_t written = ::write(in[1], input.data(), input.size());
    (void)written;
  }
  ::close(in[1]);
  char buffer[4096];
  // Ends when no writer is left: this process has closed its own out[1], and the child's copies go
  // when it exits.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) ran.out.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  // Waiting also reaps the child; the status is taken over only from a normal exit.
  if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    ran.status = WEXITSTATUS(status);
  return ran;
}

// Writes a small file; throws when it cannot (the forked children report that).
void writeSmall(const fs::path& path) {
  if (!writeFileAtomically(path, "x")) throw std::runtime_error("cannot write " + path.string());
}

// The user id in decimal, as it appears in the folder name .Trash-$uid.
std::string uid() {
  return std::to_string(::getuid());
}

TEST(FreedesktopTrash, PercentEncodesEverythingButPlainPathCharacters) {
  struct Case {
    std::string path, encoded;
  };
  // Encoding goes byte by byte with uppercase hex digits, so the two UTF-8 bytes C3 BC become
  // %C3%BC. The slash stays as it is, and a percent sign becomes %25, which keeps the result
  // unambiguous.
  for (const auto& [path, encoded] : std::vector<Case>{
           {"/home/a/plain-name_1.2~", "/home/a/plain-name_1.2~"},
           {"/home/a/my file", "/home/a/my%20file"},
           {"/home/a/\xC3\xBC\xE2\x82\xAC", "/home/a/%C3%BC%E2%82%AC"},
           {"/a/100%", "/a/100%25"},
           {"/a/#?&=+:@", "/a/%23%3F%26%3D%2B%3A%40"},
           {"/a/\n\x01\xFF", "/a/%0A%01%FF"},
       }) {
    EXPECT_EQ(percentEncodePath(path), encoded) << path;
  }
}

TEST(FreedesktopTrash, NormalAbsolutePaths) {
  // Dots are refused only when they make up a whole element, so "..x" and "x.." are fine.
  for (const char* good : {"/a", "/a/b c/d.txt", "/.hidden/..x/x.."})
    EXPECT_TRUE(isNormalAbsolutePath(good)) << good;
  // The root itself is refused too, as are a trailing slash and doubled slashes.
  for (const char* bad : {"", "/", "a/b", "./a", "/a/../b", "/a/./b", "/a//b", "/a/", "/..", "//a"})
    EXPECT_FALSE(isNormalAbsolutePath(bad)) << bad;
  // The length 4 keeps the NUL inside the string; without it the path would end at "/a".
  EXPECT_FALSE(isNormalAbsolutePath(std::string("/a\0b", 4)));
}

TEST(FreedesktopTrash, MovesAFileWithItsInfo) {
  test::TempHome home;
  fs::path item = home.file("Docs/my file \xC3\xBC.txt", "hello");
  // The clock is read on both sides of the move, so the recorded date can be checked without
  // knowing its exact second.
  std::time_t before = std::time(nullptr);
  TrashedItem moved = moveToFreedesktopTrash(item);
  std::time_t after = std::time(nullptr);

  fs::path trash = home.path(".local/share/Trash");
  EXPECT_EQ(homeTrash(), trash);
  EXPECT_EQ(moved.inTrash, trash / "files" / "my file \xC3\xBC.txt");
  EXPECT_EQ(moved.infoFile, trash / "info" / "my file \xC3\xBC.txt.trashinfo");
  // symlink_status looks at the entry itself, so even a dangling link left at the old place would
  // be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
  EXPECT_EQ(readFile(moved.inTrash), "hello");

  auto info = readFile(moved.infoFile);
  ASSERT_TRUE(info);
  std::string date = dateIn(*info);
  // The date is copied from the file itself, so this comparison checks everything but the date,
  // which the next two lines check.
  EXPECT_EQ(
      *info,
      infoText(percentEncodePath(home.home().string()) + "/Docs/my%20file%20%C3%BC.txt", date));
  // Dates in the form year to second sort as text in the order of time, so plain string comparison
  // is enough.
  EXPECT_GE(date, deletionDate(before));
  EXPECT_LE(date, deletionDate(after));
  // Both folders must be open to their owner alone.
  EXPECT_EQ(fs::status(trash / "files").permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(trash / "info").permissions(), fs::perms::owner_all);
}

// With `before` the mover leaves the .trashinfo's flush to the caller, who repairs one that
// a power cut emptied or lost; a complete one is never rewritten.
TEST(FreedesktopTrash, RestoreTrashInfoRewritesOnlyAMissingOrEmptyOne) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& info)> damage;
    bool rewritten;
  };
  // Each row damages the info file after the move and says whether the repair has to write it
  // again.
  const std::vector<Case> cases = {
      {"emptied", [](const fs::path& info) { fs::resize_file(info, 0); }, true},
      {"lost", [](const fs::path& info) { fs::remove(info); }, true},
      {"complete", [](const fs::path&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempHome home;
    fs::path item = home.file("Docs/a b.txt", "x");
    int calls = 0;
    // Passing a callback selects the behaviour under test; a single move must call it exactly
    // once.
    TrashedItem moved = moveToFreedesktopTrash(item, [&](const PendingTrashMove&) { ++calls; });
    EXPECT_EQ(calls, 1);
    const std::string before = readFile(moved.infoFile).value_or("");
    c.damage(moved.infoFile);
    // A fixed moment in the past, so a rewritten file differs from the original by its date.
    const std::time_t when = 1'700'000'000;
    // The return value says whether the file was written, so false for the complete one is no
    // failure.
    EXPECT_EQ(restoreTrashInfo(moved.inTrash, item, when), c.rewritten);
    const std::string expected =
        c.rewritten ? infoText(percentEncodePath(home.home().string()) + "/Docs/a%20b.txt",
                               deletionDate(when))
                    : before;
    EXPECT_EQ(readFile(moved.infoFile), expected);
  }
  test::TempHome home;
  // A path outside any Trash has no info file to restore, which gives false and no exception.
  EXPECT_FALSE(restoreTrashInfo(home.path("not/a/trash/x"), home.path("x"), 0));
}

TEST(FreedesktopTrash, DeletionDateIsLocalTime) {
  test::TempHome home;
  // A zone 5 h 45 min east of UTC that needs no time-zone database.
  test::ScopedEnv zone("TZ", "QBY-05:45");
  fs::path item = home.file("note.txt", "x");
  std::time_t before = std::time(nullptr);
  TrashedItem moved = moveToFreedesktopTrash(item);
  std::time_t after = std::time(nullptr);
  std::string date = dateIn(readFile(moved.infoFile).value_or(""));

  // The move may fall on any second between the two clock readings, so every one of them is
  // accepted.
  std::set<std::string> expected;
  for (std::time_t t = before; t <= after; ++t) {
    // Adding 5 h 45 min, or 20700 seconds, and formatting as UTC gives the zone's local time
    // without the local-time conversion that is being tested.
    std::time_t shifted = t + 5 * 3600 + 45 * 60;
    struct tm utc {};
    ::gmtime_r(&shifted, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    expected.insert(text);
  }
  EXPECT_TRUE(expected.count(date)) << date;
}

TEST(FreedesktopTrash, MovesAFolderWithItsContents) {
  test::TempHome home;
  home.file("Project/build/a.o", "aa");
  home.file("Project/build/deep/b.o", "bb");
  TrashedItem moved = moveToFreedesktopTrash(home.path("Project/build"));
  EXPECT_EQ(moved.inTrash, home.path(".local/share/Trash/files/build"));
  EXPECT_TRUE(fs::is_directory(moved.inTrash));
  // Looks two levels down to show that the whole tree came along; the parent folder of the moved
  // one stays.
  EXPECT_EQ(readFile(moved.inTrash / "deep" / "b.o"), "bb");
  EXPECT_FALSE(fs::exists(home.path("Project/build")));
  EXPECT_TRUE(fs::exists(home.path("Project")));
}

TEST(FreedesktopTrash, MovesASymbolicLinkAsItself) {
  test::TempHome home;
  fs::path target = home.file("target.txt", "keep me");
  fs::path link = home.path("link");
  fs::create_symlink(target, link);
  // The link is the item here, so it moves and its target keeps place and contents.
  TrashedItem moved = moveToFreedesktopTrash(link);
  EXPECT_TRUE(fs::is_symlink(moved.inTrash));
  EXPECT_EQ(readFile(target), "keep me");
}

TEST(FreedesktopTrash, NameClashPicksAFreeName) {
  test::TempHome home;
  fs::path trash = home.path(".local/share/Trash");
  std::vector<fs::path> landed;
  for (const char* folder : {"a", "b", "c"})
    landed.push_back(
        moveToFreedesktopTrash(home.file(std::string(folder) + "/x.txt", folder)).inTrash);
  // The number follows the whole name, so the second x.txt becomes x.txt.2 and not x.2.txt.
  // Counting starts at 2, as the first item keeps its plain name.
  EXPECT_EQ(landed, (std::vector<fs::path>{trash / "files/x.txt", trash / "files/x.txt.2",
                                           trash / "files/x.txt.3"}));
  EXPECT_EQ(readFile(trash / "files/x.txt.2"), "b");
  auto info = readFile(trash / "info/x.txt.2.trashinfo").value_or("");
  // The info file records the original path, without the added number; otherwise the item would be
  // restored under the wrong name.
  EXPECT_NE(info.find("\nPath=" + percentEncodePath(home.path("b/x.txt").string()) + "\n"),
            std::string::npos);

  // An entry left in files/ without its .trashinfo is not taken over either.
  home.file(".local/share/Trash/files/y", "stray");
  // A name must be free in files/ as well as in info/, so the move takes y.2.
  EXPECT_EQ(moveToFreedesktopTrash(home.file("y", "mine")).inTrash, trash / "files/y.2");
  EXPECT_EQ(readFile(trash / "files/y"), "stray");
}

TEST(FreedesktopTrash, LongNamesAreCutToFitTheInfoFile) {
  test::TempHome home;
  // 255 bytes is the usual longest file name on Linux. With the 10 bytes of ".trashinfo" it would
  // be 265, so the name must be cut even without a clash.
  std::string name(255, 'n');
  moveToFreedesktopTrash(home.file("one/" + name, "1"));
  TrashedItem second = moveToFreedesktopTrash(home.file("two/" + name, "2"));
  EXPECT_LE(second.infoFile.filename().string().size(), 255u);
  EXPECT_TRUE(fs::exists(second.inTrash));
  EXPECT_EQ(readFile(second.inTrash), "2");
  // Both names are cut from the same 255 bytes, yet they must stay distinct, or one item would
  // replace the other.
  EXPECT_EQ(test::namesIn(home.path(".local/share/Trash/files")).size(), 2u);
}

TEST(FreedesktopTrash, FailedMovesLeaveNoInfoBehind) {
  test::TempHome home;
  fs::path info = home.path(".local/share/Trash/info");
  // A missing item fails with an exception and must not leave a reserved name in info/.
  EXPECT_THROW(moveToFreedesktopTrash(home.path("missing")), fs::filesystem_error);
  EXPECT_TRUE(test::namesIn(info).empty());
  // The Trash itself cannot move into its own folder: the rename fails after the name was
  // reserved, and the reservation goes.
  home.folder(".local/share/Trash/files");
  try {
    moveToFreedesktopTrash(home.path(".local/share/Trash"));
    ADD_FAILURE() << "moved the Trash into itself";
  } catch (const fs::filesystem_error& error) {
    // Renaming a folder into itself gives EINVAL, which reaches the caller unchanged.
    EXPECT_EQ(error.code(), std::errc::invalid_argument);
  }
  EXPECT_TRUE(test::namesIn(info).empty());
  EXPECT_TRUE(fs::is_directory(home.path(".local/share/Trash/files")));
}

// A move the Trash itself cannot take says so; one the item's own folder refuses blames the
// item. Either way the item stays and no .trashinfo is left. Run unprivileged: root writes
// through any permission.
TEST(FreedesktopTrash, AnUnwritableTrashIsBlamedNotTheItem) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& trash, const fs::path& folder)> breakIt;
    std::string text;
  };
  // The first three rows break the Trash and expect its name in the message; the last one closes
  // the item's own folder and expects the bare system error.
  const std::vector<Case> cases = {
      {"read-only info folder", [](const fs::path& trash, const fs::path&) {
         fs::permissions(trash / "info", fs::perms::owner_read | fs::perms::owner_exec);
       },
       "The Trash can't be written: Permission denied"},
      {"read-only files folder", [](const fs::path& trash, const fs::path&) {
         fs::permissions(trash / "files", fs::perms::owner_read | fs::perms::owner_exec);
       },
       "The Trash can't be written: Permission denied"},
      {"info is a file", [](const fs::path& trash, const fs::path&) {
         fs::remove(trash / "info");
         writeSmall(trash / "info");
       },
       "The Trash can't be written: Not a directory"},
      {"read-only folder of the item", [](const fs::path&, const fs::path& folder) {
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
       },
       "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempHome home;
    const fs::path trash = home.path(".local/share/Trash");
    const fs::path folder = home.path("Documents");
    home.folder(".local/share/Trash/files");
    home.folder(".local/share/Trash/info");
    const fs::path item = home.file("Documents/report.txt", "r");
    const int code = test::runUnprivileged(home.root(), [&]() -> int {
      c.breakIt(trash, folder);
      // Stays empty when the move succeeds, which matches no expected text, so an unexpected
      // success fails too.
      std::string text;
      try {
        moveToFreedesktopTrash(item);
      } catch (const std::exception& error) {
        text = failureText(error);
      }
      // The permissions come back before the checks, so that the child can look into the folders
      // and the temporary tree can be removed.
      fs::permissions(trash / "files", fs::perms::owner_all);
      // In one case info is now a plain file, so it is touched only when it is a folder.
      if (fs::is_directory(trash / "info")) fs::permissions(trash / "info", fs::perms::owner_all);
      fs::permissions(folder, fs::perms::owner_all);
      if (text != c.text) {
        // A failed expectation inside a child would not reach the parent's test result, so the
        // child prints the text and returns a status.
        std::fprintf(stderr, "said \"%s\"\n", text.c_str());
        return 1;
      }
      CHILD_CHECK(readFile(item) == "r");
      // A refused move must take back its reservation, so an info folder that exists has to be
      // empty.
      CHILD_CHECK(!fs::is_directory(trash / "info") || test::namesIn(trash / "info").empty());
      return 0;
    });
    EXPECT_EQ(code, 0);
  }
}

TEST(FreedesktopTrash, HonoursXdgDataHome) {
  test::TempHome home;
  test::ScopedEnv data("XDG_DATA_HOME", home.path("xdg").string());
  TrashedItem moved = moveToFreedesktopTrash(home.file("f", "x"));
  // The Trash stands directly below XDG_DATA_HOME, without the .local/share of the default.
  EXPECT_EQ(moved.inTrash, home.path("xdg/Trash/files/f"));
  EXPECT_EQ(homeTrash(), home.path("xdg/Trash"));
}

TEST(FreedesktopTrash, TrashListShowsWhatWeTrashed) {
  test::TempHome home;
  fs::path item = home.file("Docs/report \xC3\xA9t\xC3\xA9.txt", "r");
  moveToFreedesktopTrash(item);
  Ran listed = runTool({"trash-list"});
  ASSERT_EQ(listed.status, 0) << listed.out;
  // The space before and the line break after pin the whole path, so a longer path containing it
  // does not match.
  EXPECT_NE(listed.out.find(" " + item.string() + "\n"), std::string::npos) << listed.out;
}

TEST(FreedesktopTrash, TrashRestoreRestoresWhatWeTrashed) {
  test::TempHome home;
  fs::path item = home.file("Docs/a b/keep \xC3\xBC.txt", "content");
  // Going up twice from Docs/tree/inner/f gives Docs/tree, the folder to trash.
  fs::path folder = home.file("Docs/tree/inner/f", "f").parent_path().parent_path();
  TrashedItem file = moveToFreedesktopTrash(item);
  TrashedItem tree = moveToFreedesktopTrash(folder);

  // trash-restore lists what was trashed below the given path and asks which to restore.
  Ran restored = runTool({"trash-restore", item.string()}, "0\n");
  ASSERT_EQ(restored.status, 0) << restored.out;
  EXPECT_EQ(readFile(item), "content") << restored.out;
  // The other tool removes both halves, which shows that it matched the info file to the item.
  EXPECT_FALSE(fs::exists(file.inTrash));
  EXPECT_FALSE(fs::exists(file.infoFile));

  // The folder is asked for by its own path, so the answer 0 again picks the first and only entry.
  restored = runTool({"trash-restore", folder.string()}, "0\n");
  ASSERT_EQ(restored.status, 0) << restored.out;
  EXPECT_EQ(readFile(folder / "inner/f"), "f") << restored.out;
  EXPECT_FALSE(fs::exists(tree.infoFile));
}

TEST(FreedesktopTrash, PutBackRestoresAndRemovesTheInfo) {
  test::TempHome home;
  fs::path item = home.file("Docs/f.txt", "f");
  TrashedItem moved = moveToFreedesktopTrash(item);
  // Putting back needs the place in the Trash and the original path; the info file is found from
  // the first.
  putBackFromFreedesktopTrash(moved.inTrash, item);
  EXPECT_EQ(readFile(item), "f");
  EXPECT_FALSE(fs::exists(moved.inTrash));
  EXPECT_FALSE(fs::exists(moved.infoFile));
  // trash-list no longer sees it.
  Ran listed = runTool({"trash-list"});
  EXPECT_EQ(listed.out.find(item.string()), std::string::npos) << listed.out;
}

TEST(FreedesktopTrash, PutBackRefusesAnOccupiedOriginal) {
  test::TempHome home;
  fs::path item = home.file("f.txt", "old");
  TrashedItem moved = moveToFreedesktopTrash(item);
  // A link to nowhere counts as occupied too, although a check that follows links would call the
  // path free.
  for (bool danglingLink : {false, true}) {
    if (danglingLink)
      fs::create_symlink(home.path("nowhere"), item);
    else
      home.file("f.txt", "new");
    try {
      putBackFromFreedesktopTrash(moved.inTrash, item);
      ADD_FAILURE() << "replaced what sits at the original path";
    } catch (const fs::filesystem_error& error) {
      EXPECT_EQ(error.code(), std::errc::file_exists);
    }
    // A refusal must change nothing in the Trash: item and info stay, so it can be tried again.
    EXPECT_EQ(readFile(moved.inTrash), "old");
    EXPECT_TRUE(fs::exists(moved.infoFile));
    // Clears the original path for the second round.
    fs::remove(item);
  }
}

TEST(FreedesktopTrash, PutBackRefusesWhatIsNotInATrash) {
  test::TempHome home;
  // The parent folder is called "files" but belongs to no Trash, so the name alone must not be
  // enough.
  fs::path outside = home.file("files/outside", "x");
  TrashedItem moved = moveToFreedesktopTrash(home.file("f", "f"));
  struct Case {
    fs::path inTrash, original;
  };
  // The first row has a bad source; the others have a good source but an original path that is
  // relative or not normal. All must fail with the same error before anything moves.
  for (const auto& [inTrash, original] : std::vector<Case>{
           {outside, home.path("stolen")},
           {moved.inTrash, "relative/f"},
           {moved.inTrash, home.path("a/../f")},
           {moved.inTrash, home.home().string() + "//f"},
           {moved.inTrash, home.path("./f")},
       }) {
    try {
      putBackFromFreedesktopTrash(inTrash, original);
      ADD_FAILURE() << inTrash << " -> " << original;
    } catch (const fs::filesystem_error& error) {
      EXPECT_EQ(error.code(), std::errc::invalid_argument) << inTrash << " -> " << original;
    }
  }
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(moved.inTrash));
}

TEST(FreedesktopTrash, TrashFolderOfAcceptsOnlyEntriesOfATrashFilesFolder) {
  test::TempHome home;
  TrashedItem moved = moveToFreedesktopTrash(home.file("f", "f"));
  fs::path trash = home.path(".local/share/Trash");
  EXPECT_EQ(trashFolderOf(moved.inTrash), trash);
  EXPECT_EQ(trashInfoFileFor(moved.inTrash), trash / "info/f.trashinfo");
  // Names that need not exist yet are judged by where they are.
  EXPECT_EQ(trashFolderOf(trash / "files/not-yet"), trash);

  home.file("elsewhere/files/x");
  // This has the right folder names but lies inside an ordinary folder, not at the top of a file
  // system.
  home.folder("fake/.Trash-" + uid() + "/files");
  fs::create_symlink(home.path("elsewhere/files"), home.path("linked"));
  home.folder("linktrash");
  // Here files is itself a link, which disqualifies the folder around it.
  fs::create_symlink(home.path("elsewhere/files"), home.path("linktrash/files"));
  // Refused as well are the files folder itself, anything deeper than one level below it, entries
  // of info, relative paths and paths with "..".
  for (const fs::path& path :
       {trash / "files", trash / "files/f/inner", trash / "info/f.trashinfo", fs::path("files/f"),
        trash / "files/../files/f", home.path("elsewhere/files/x"),
        home.path("fake/.Trash-" + uid() + "/files/x"), home.path("linktrash/files/x")}) {
    EXPECT_FALSE(trashFolderOf(path)) << path;
    EXPECT_FALSE(trashInfoFileFor(path)) << path;
  }
}

TEST(FreedesktopTrash, MountPointOfFindsTheFileSystemTop) {
  test::TempHome home;
  struct stat st {};
  ASSERT_EQ(::stat(home.home().c_str(), &st), 0);
  fs::path top = mountPointOf(home.home(), st.st_dev);
  EXPECT_TRUE(home.home().string().starts_with(top.string()));
  struct stat topStatus {};
  ASSERT_EQ(::stat(top.c_str(), &topStatus), 0);
  EXPECT_EQ(topStatus.st_dev, st.st_dev);
  // If the folder above lies on another device, the search went no lower than needed; the root has
  // nothing above it to compare.
  if (top != "/") {
    struct stat above {};
    ASSERT_EQ(::stat(top.parent_path().c_str(), &above), 0);
    EXPECT_NE(above.st_dev, st.st_dev);
  }
  // /proc is a file system of its own, so the expected answer is the same whatever disks the
  // machine has.
  ASSERT_EQ(::stat("/proc/self", &st), 0);
  EXPECT_EQ(mountPointOf("/proc/self", st.st_dev), "/proc");
}

// On another file system the item goes to that file system's own Trash, which trash-list
// finds and which put-back accepts.
TEST(FreedesktopTrash, OtherFileSystemUsesItsTopdirTrash) {
  test::TempHome home;
  fs::path mount = home.folder("mnt");
  // The body runs in a child with the tmpfs mounted, and its return value becomes the exit status;
  // 0 means that all checks held.
  int code = withTmpfs(mount, [&]() -> int {
    fs::path item = mount / "sub dir" / "file.txt";
    fs::create_directories(item.parent_path());
    CHILD_CHECK(writeFileAtomically(item, "on tmpfs"));
    TrashedItem moved = moveToFreedesktopTrash(item);
    fs::path trash = mount / (".Trash-" + uid());
    CHILD_CHECK(moved.inTrash == trash / "files" / "file.txt");
    CHILD_CHECK(moved.infoFile == trash / "info" / "file.txt.trashinfo");
    // The folder is new here and must be open to its owner alone, since others may have access to
    // the mounted file system.
    CHILD_CHECK((fs::status(trash).permissions() & fs::perms::all) == fs::perms::owner_all);
    auto info = readFile(moved.infoFile).value_or("");
    // In a Trash on another file system the path is relative to the mount point, so it stays right
    // if that file system is mounted elsewhere.
    CHILD_CHECK(info == infoText("sub%20dir/file.txt", dateIn(info)));
    // Nothing may be copied over to the home Trash.
    CHILD_CHECK(!fs::exists(home.path(".local/share/Trash/files/file.txt")));
    CHILD_CHECK(trashFolderOf(moved.inTrash) == trash);

    Ran listed = runTool({"trash-list"});
    CHILD_CHECK(listed.out.find(" " + item.string() + "\n") != std::string::npos);

    putBackFromFreedesktopTrash(moved.inTrash, item);
    CHILD_CHECK(readFile(item) == "on tmpfs");
    CHILD_CHECK(!fs::exists(moved.infoFile));

    // trash-restore finds it there too.
    moveToFreedesktopTrash(item);
    Ran restored = runTool({"trash-restore", item.string()}, "0\n");
    CHILD_CHECK(restored.status == 0);
    CHILD_CHECK(readFile(item) == "on tmpfs");
    return 0;
  });
  // Where mounting is not permitted the case is skipped, as nothing could be tested.
  if (code == test::kChildNotPermitted)
    GTEST_SKIP() << "cannot mount a tmpfs in a private namespace here";
  EXPECT_EQ(code, 0);
}

TEST(FreedesktopTrash, StickySharedTrashIsUsedOnlyWhenValid) {
  test::TempHome home;
  fs::path mount = home.folder("mnt");
  int code = withTmpfs(mount, [&]() -> int {
    fs::path shared = mount / ".Trash";
    // Not sticky: passed over for .Trash-$uid.
    fs::create_directory(shared);
    // Everyone may write here and the sticky bit is missing, so other users could remove or rename
    // entries.
    fs::permissions(shared, fs::perms::all);
    fs::path item = mount / "a";
    CHILD_CHECK(writeFileAtomically(item, "a"));
    CHILD_CHECK(moveToFreedesktopTrash(item).inTrash == mount / (".Trash-" + uid()) / "files/a");

    // Sticky: the per-user folder inside it is made and used.
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    CHILD_CHECK(writeFileAtomically(item, "b"));
    TrashedItem moved = moveToFreedesktopTrash(item);
    // The name is plain "a" again, although .Trash-$uid already holds one: each Trash has names of
    // its own.
    CHILD_CHECK(moved.inTrash == shared / uid() / "files/a");
    // The path is relative to the mount point and not to .Trash or the folder inside it.
    CHILD_CHECK(readFile(moved.infoFile).value_or("").find("\nPath=a\n") != std::string::npos);
    CHILD_CHECK(trashFolderOf(moved.inTrash) == shared / uid());
    Ran listed = runTool({"trash-list"});
    CHILD_CHECK(listed.out.find(" " + item.string() + "\n") != std::string::npos);
    putBackFromFreedesktopTrash(moved.inTrash, item);
    CHILD_CHECK(readFile(item) == "b");

    // A symbolic link named .Trash is never trusted, sticky target or not.
    fs::rename(shared, mount / "real-shared");
    fs::create_symlink(mount / "real-shared", shared);
    // This lands in .Trash-$uid, where the first move left an "a", so it becomes a.2.
    CHILD_CHECK(moveToFreedesktopTrash(item).inTrash == mount / (".Trash-" + uid()) / "files/a.2");
    return 0;
  });
  if (code == test::kChildNotPermitted)
    GTEST_SKIP() << "cannot mount a tmpfs in a private namespace here";
  EXPECT_EQ(code, 0);
}

TEST(FreedesktopTrash, NeverMovesAMountPoint) {
  test::TempHome home;
  fs::path mount = home.folder("mnt");
  int code = withTmpfs(mount, [&]() -> int {
    try {
      moveToFreedesktopTrash(mount);
      // Reached only when the mount point was moved; 2 marks that outcome.
      return 2;
    } catch (const fs::filesystem_error& error) {
      // The error is the one a rename of a mount point gives, EBUSY.
      CHILD_CHECK(error.code() == std::errc::device_or_resource_busy);
    }
    CHILD_CHECK(fs::is_directory(mount));
    return 0;
  });
  if (code == test::kChildNotPermitted)
    GTEST_SKIP() << "cannot mount a tmpfs in a private namespace here";
  EXPECT_EQ(code, 0);
}

// The error expected when a folder on the way to an item is a symbolic link.
const std::error_code kLoop = std::make_error_code(std::errc::too_many_symbolic_link_levels);

// Breaks the home Trash below `home` in one way; the folder "elsewhere" below home is where
// a followed link would lead.
struct BrokenTrash {
  const char* what;
  // Called while the parents of the Trash do not exist yet, so each entry creates the ones it
  // needs.
  std::function<void(const fs::path& trash, const fs::path& elsewhere)> make;
};

std::vector<BrokenTrash> brokenTrashes() {
  return {
      {"info is a file",
       [](const fs::path& trash, const fs::path&) {
         // The files folder is sound, so the failure can only come from info.
         fs::create_directories(trash / "files");
         writeSmall(trash / "info");
       }},
      {"files is a link",
       [](const fs::path& trash, const fs::path& elsewhere) {
         fs::create_directories(trash / "info");
         fs::create_symlink(elsewhere, trash / "files");
       }},
      {"Trash is a file",
       [](const fs::path& trash, const fs::path&) {
         fs::create_directories(trash.parent_path());
         writeSmall(trash);
       }},
      {"Trash is a link",
       [](const fs::path& trash, const fs::path& elsewhere) {
         // The link leads to a complete Trash, so following it would succeed; only refusing the
         // link makes the move fail.
         fs::create_directories(elsewhere / "files");
         fs::create_directories(elsewhere / "info");
         fs::create_directories(trash.parent_path());
         fs::create_symlink(elsewhere, trash);
       }},
  };
}

// A broken home Trash fails the item: it stays where it is, nothing is written through the
// broken parts, and no top-level Trash of the home's file system is used instead. The home
// is a tmpfs of its own here, so its top-level Trash would be home/.Trash-$uid.
TEST(FreedesktopTrash, ABrokenHomeTrashFailsTheItemWithoutFallingBack) {
  test::TempHome home;
  int code = withTmpfs(home.home(), [&]() -> int {
    for (const BrokenTrash& broken : brokenTrashes()) {
      fs::path trash = home.path(".local/share/Trash");
      fs::path elsewhere = home.path("elsewhere");
      fs::create_directories(elsewhere);
      broken.make(trash, elsewhere);
      fs::path item = home.file("doc.txt", "d");
      // An empty code means that no error was thrown, so the item moved despite the broken Trash.
      if (!test::codeOf([&] { moveToFreedesktopTrash(item); })) {
        std::fprintf(stderr, "%s: moved\n", broken.what);
        return 1;
      }
      CHILD_CHECK(readFile(item) == "d");
      CHILD_CHECK(!fs::exists(home.path(".Trash-" + uid())));
      CHILD_CHECK(!fs::exists(home.path(".Trash")));
      // Folders may be there from the setup, but a file would mean that something was written
      // through a link.
      for (const auto& entry : fs::recursive_directory_iterator(elsewhere))
        CHILD_CHECK(entry.is_directory());
      // Looks at info itself without following it if it is a link; where it is a plain file there
      // is nothing to list.
      if (fs::is_directory(fs::symlink_status(trash / "info")))
        CHILD_CHECK(test::namesIn(trash / "info").empty());
      // Clears both trees, so the next way of breaking the Trash starts from nothing.
      fs::remove_all(home.path(".local"));
      fs::remove_all(elsewhere);
    }
    return 0;
  });
  if (code == test::kChildNotPermitted)
    GTEST_SKIP() << "cannot mount a tmpfs in a private namespace here";
  EXPECT_EQ(code, 0);
}

// The same on the machine's own file systems: the top-level Trash of the file system holding
// home gets nothing (on a one-disk machine that is /.Trash-$uid).
TEST(FreedesktopTrash, ABrokenHomeTrashNeverSendsItemsToTheTopLevelTrash) {
  test::TempHome home;
  struct stat st {};
  ASSERT_EQ(::stat(home.home().c_str(), &st), 0);
  fs::path top = mountPointOf(home.home(), st.st_dev);
  fs::path topTrash = top / (".Trash-" + uid());
  // The machine may really have such a Trash, so its state is noted first and compared afterwards,
  // not expected to be absent.
  const bool existed = fs::exists(topTrash);
  const auto before = existed ? test::namesIn(topTrash / "files") : std::set<std::string>{};
  fs::create_directories(home.path(".local/share/Trash/files"));
  ASSERT_TRUE(writeFileAtomically(home.path(".local/share/Trash/info"), "not a folder"));
  fs::path item = home.file("doc.txt", "d");
  try {
    moveToFreedesktopTrash(item);
    ADD_FAILURE() << "moved despite a broken home Trash";
  } catch (const fs::filesystem_error& error) {
    EXPECT_EQ(error.code(), std::errc::not_a_directory);
    // The message blames the Trash and not the document, since the document is in order.
    EXPECT_EQ(failureText(error), "The Trash can't be written: Not a directory");
  }
  EXPECT_EQ(readFile(item), "d");
  EXPECT_EQ(fs::exists(topTrash), existed);
  if (existed) {
    EXPECT_EQ(test::namesIn(topTrash / "files"), before);
  }
}

TEST(FreedesktopTrash, ALinkOnTheWayToTheItemFailsTheMove) {
  test::TempHome home;
  home.file("real/doc.txt", "d");
  fs::create_symlink(home.path("real"), home.path("link"));
  // The link is a folder on the way and not the item itself, which is why this fails while
  // trashing a link works.
  EXPECT_EQ(test::codeOf([&] { moveToFreedesktopTrash(home.path("link/doc.txt")); }), kLoop);
  EXPECT_EQ(readFile(home.path("real/doc.txt")), "d");
  EXPECT_TRUE(test::namesIn(home.path(".local/share/Trash/info")).empty());
}

// A list keeps every check of a single move per item: a link on the way, a replaced entry, a
// missing one and a mount point each fail alone; the others move, and `before` hears of all
// reservations before the first rename.
TEST(FreedesktopTrash, AListChecksEveryItemAsASingleMoveDoes) {
  test::TempHome home;
  const fs::path a = home.file("items/a", "a"), b = home.file("items/b", "b");
  const fs::path replaced = home.file("items/replaced", "r");
  home.file("real/doc.txt", "d");
  fs::create_symlink(home.path("real"), home.path("link"));
  struct stat st {};
  // lstat reads the entry itself, as the identity has to be that of the item and not of a link's
  // target.
  ASSERT_EQ(::lstat(replaced.c_str(), &st), 0);
  // The inode number is one too high, so this identity cannot match the file and acts as one noted
  // before a replacement.
  const FileIdentity stale{static_cast<std::uint64_t>(st.st_dev),
                           static_cast<std::uint64_t>(st.st_ino) + 1};
  // A request without an identity skips that check. The last one gives b the identity of another
  // file, so it must fail as well.
  const std::vector<TrashRequest> requests = {{a, std::nullopt},
                                              {home.path("link/doc.txt"), std::nullopt},
                                              {replaced, stale},
                                              {home.path("items/missing"), std::nullopt},
                                              {b, identityOf(st)}};
  // Both lists collect indexes into `requests`: those announced before the moves and those
  // reported by the second callback.
  std::vector<std::size_t> told, renamed;
  bool allToldFirst = true;
  auto results = moveAllToFreedesktopTrash(
      requests,
      [&](const std::vector<PendingTrashMove>& pending) {
        for (const auto& move : pending) {
          told.push_back(move.request);
          // At this point a name is reserved by its info file alone; the item has not arrived in
          // files/ yet.
          EXPECT_TRUE(fs::exists(move.infoFile)) << move.infoFile;
          EXPECT_FALSE(fs::exists(fs::symlink_status(move.inTrash))) << move.inTrash;
        }
      },
      [&](std::size_t request) {
        allToldFirst &= !told.empty();
        renamed.push_back(request);
      });
  ASSERT_EQ(results.size(), requests.size());
  const fs::path files = home.path(".local/share/Trash/files");
  // Rethrows the stored exception so that codeOf can read its code; a result without an error
  // gives an empty code.
  auto codeOfResult = [](const TrashMoveResult& result) {
    return test::codeOf([&] {
      if (result.error) std::rethrow_exception(result.error);
    });
  };
  // Results stand in the order of the requests, failed ones included, so an index fits both lists.
  EXPECT_EQ(results[0].landed, files / "a");
  EXPECT_EQ(codeOfResult(results[1]), kLoop);
  EXPECT_EQ(codeOfResult(results[2]), std::error_code(ESTALE, std::generic_category()));
  EXPECT_EQ(codeOfResult(results[3]), std::errc::no_such_file_or_directory);
  // b was judged as another entry ("replaced"): it stays.
  EXPECT_EQ(codeOfResult(results[4]), std::error_code(ESTALE, std::generic_category()));
  // Only item 0 was announced: the other four had failed their checks by then, so the callback
  // never hears of them.
  EXPECT_EQ(told, (std::vector<std::size_t>{0}));
  EXPECT_EQ(renamed, (std::vector<std::size_t>{0}));
  EXPECT_TRUE(allToldFirst);
  for (const fs::path& left : {home.path("real/doc.txt"), replaced, b})
    EXPECT_TRUE(fs::exists(left)) << left;
  // The failed requests leave no reservation; only the info file of a remains.
  EXPECT_EQ(test::namesIn(home.path(".local/share/Trash/info")),
            std::set<std::string>{"a.trashinfo"});
}

// Clashing names in one list get "name.2", "name.3"… as one by one, each with its info.
TEST(FreedesktopTrash, AListOfClashingNamesReservesOneNameEach) {
  test::TempHome home;
  std::vector<TrashRequest> requests;
  // Three files share a name in different folders, and each holds its own number as its contents.
  for (int i = 0; i < 3; ++i)
    requests.push_back({home.file("d" + std::to_string(i) + "/same", std::to_string(i)), {}});
  auto results = moveAllToFreedesktopTrash(requests);
  const fs::path files = home.path(".local/share/Trash/files");
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].landed, files / "same");
  EXPECT_EQ(results[1].landed, files / "same.2");
  EXPECT_EQ(results[2].landed, files / "same.3");
  // The third file holds "2", so the order of the requests decides who gets which number.
  EXPECT_EQ(readFile(files / "same.3"), "2");
  EXPECT_EQ(test::namesIn(home.path(".local/share/Trash/info")).size(), 3u);
}

// When `before` throws, nothing of the list moves and no reservation stays.
TEST(FreedesktopTrash, AListWhoseBeforeThrowsMovesNothing) {
  test::TempHome home;
  std::vector<TrashRequest> requests = {{home.file("a", "a"), {}}, {home.file("b", "b"), {}}};
  // The exception does not leave the call; it is stored in the results instead.
  auto results = moveAllToFreedesktopTrash(
      requests, [](const std::vector<PendingTrashMove>&) { throw std::runtime_error("no"); });
  // Every request carries an error, as the callback speaks for the whole list.
  for (const auto& result : results) EXPECT_TRUE(result.error);
  EXPECT_TRUE(fs::exists(home.path("a")));
  EXPECT_TRUE(fs::exists(home.path("b")));
  EXPECT_TRUE(test::namesIn(home.path(".local/share/Trash/info")).empty());
}

// The data folder is the user's configuration: a link there is followed, and the Trash below
// it works as usual.
TEST(FreedesktopTrash, ADataFolderThatIsALinkIsFollowed) {
  test::TempHome home;
  fs::path real = home.folder("real-data");
  fs::create_symlink(real, home.path("data-link"));
  test::ScopedEnv data("XDG_DATA_HOME", home.path("data-link").string());
  fs::path item = home.file("doc.txt", "d");
  TrashedItem moved = moveToFreedesktopTrash(item);
  // The returned path keeps the link as the user configured it and is not resolved to real-data.
  EXPECT_EQ(moved.inTrash, home.path("data-link/Trash/files/doc.txt"));
  EXPECT_EQ(readFile(real / "Trash/files/doc.txt"), "d");
  putBackFromFreedesktopTrash(moved.inTrash, item);
  EXPECT_EQ(readFile(item), "d");
  // The put-back works through the same link and also removes the info file in the real folder.
  EXPECT_FALSE(fs::exists(real / "Trash/info/doc.txt.trashinfo"));
}

TEST(FreedesktopTrash, NamesThatAreNotUtf8KeepTheirBytes) {
  test::TempHome home;
  // The bytes E9 and FF do not form valid UTF-8 here, so any conversion of the name on the way
  // would change or lose them.
  fs::path item = home.file("Docs/caf\xe9 \xff.txt", "bytes");
  TrashedItem moved = moveToFreedesktopTrash(item);
  fs::path trash = home.path(".local/share/Trash");
  EXPECT_EQ(moved.inTrash, trash / "files" / "caf\xe9 \xff.txt");
  EXPECT_EQ(moved.infoFile, trash / "info" / "caf\xe9 \xff.txt.trashinfo");
  EXPECT_EQ(readFile(moved.inTrash), "bytes");
  auto info = readFile(moved.infoFile).value_or("");
  // Percent-encoding works on bytes, so %E9 and %FF carry the name without a valid text encoding.
  EXPECT_EQ(info, infoText(percentEncodePath(home.home().string()) + "/Docs/caf%E9%20%FF.txt",
                           dateIn(info)));
  putBackFromFreedesktopTrash(moved.inTrash, item);
  EXPECT_EQ(readFile(item), "bytes");
}

TEST(FreedesktopTrash, PutBackNeverFollowsALinkToTheOriginal) {
  test::TempHome home;
  fs::path item = home.file("Docs/f.txt", "f");
  TrashedItem moved = moveToFreedesktopTrash(item);
  // The folder moves away and a link takes its old name, so the original path still resolves but
  // leads to Elsewhere.
  fs::rename(home.path("Docs"), home.path("Elsewhere"));
  fs::create_symlink(home.path("Elsewhere"), home.path("Docs"));
  // The put-back must refuse that path; the item and its info stay in the Trash, and Elsewhere
  // stays empty.
  EXPECT_EQ(test::codeOf([&] { putBackFromFreedesktopTrash(moved.inTrash, item); }), kLoop);
  EXPECT_EQ(readFile(moved.inTrash), "f");
  EXPECT_TRUE(fs::exists(moved.infoFile));
  EXPECT_TRUE(test::namesIn(home.path("Elsewhere")).empty());
}

// A mover that touches no files and notes its calls in order. The two methods answer differently,
// a path and nothing, so a test can tell which one was reached.
class RecordingMover : public TrashMover {
 public:
  std::optional<fs::path> trashItem(const fs::path& item,
                                    const platform::BeforeTrashMove&) override {
    calls.push_back("trash " + item.string());
    return fs::path("/t");
  }
  std::optional<fs::path> recycle(const fs::path& item, const platform::BeforeTrashMove&) override {
    calls.push_back("recycle " + item.string());
    return std::nullopt;
  }
  std::vector<std::string> calls;
};

TEST(FreedesktopTrash, ScopedMoverIsInstalledAndRestored) {
  // The address identifies the installed mover, so the last check can prove that the very same
  // object is back.
  TrashMover* real = &trashMover();
  {
    // Declared before the scope, so the scope ends first and restores the real mover while the
    // fake still exists.
    RecordingMover fake;
    ScopedSeam<TrashMover> scope(fake);
    EXPECT_EQ(&trashMover(), &fake);
    EXPECT_EQ(trashMover().trashItem("/x", {}), fs::path("/t"));
    EXPECT_EQ(trashMover().recycle("/y", {}), std::nullopt);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"trash /x", "recycle /y"}));
  }
  EXPECT_EQ(&trashMover(), real);
}

}  // namespace
}  // namespace quillbay::platform
