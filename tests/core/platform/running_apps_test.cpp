/*
 * Checks how running processes are traced to the application bundles they run from, and how an
 * application is made to quit. A process reader supplies the executable paths, and the Info.plist
 * of the bundle around a path supplies the identifier. Fake rows and plists in a temporary home
 * cover the path rules. Two further tests run copies of /bin/sleep from inside a bundle and look
 * them up in the real process table; they poll, because a fresh child may not be listed under its
 * program at once.
 */
#include "core/platform/running_apps.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/platform/plist.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {
namespace fs = std::filesystem;
using test::FakeProcessReader;

// The identifier is inserted without escaping, so it must not contain XML characters such as & or
// <.
std::string xmlInfoPlist(std::string_view identifier) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\"><dict>\n"
         "<key>CFBundleName</key><string>App</string>\n"
         "<key>CFBundleIdentifier</key><string>" +
         std::string(identifier) +
         "</string>\n"
         "</dict></plist>\n";
}

ProcessRow rowRunning(std::int32_t pid, const fs::path& executable) {
  // The path serves as the only argument and as the executable, and its last part as the name. An
  // empty path therefore gives a row with an empty name and no program.
  ProcessRow row =
      FakeProcessReader::row(pid, executable.filename().string(), {executable.string()});
  row.executable = executable.string();
  return row;
}

TEST(RunningBundleIDs, NamesTheBundlesThatTheUsersProcessesRunFrom) {
  test::TempHome home;
  const fs::path apps = home.folder("Applications");
  home.file("Applications/Editor.app/Contents/Info.plist", xmlInfoPlist("com.example.editor"));
  home.file("Applications/Editor.app/Contents/Frameworks/Editor Helper.app/Contents/Info.plist",
            xmlInfoPlist("com.example.editor.helper"));
  // The .keep file makes the MacOS folder exist while the bundle has no Info.plist.
  home.file("Applications/NoInfo.app/Contents/MacOS/.keep");
  home.file("Applications/NoId.app/Contents/Info.plist",
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
            "<key>CFBundleName</key><string>x</string></dict></plist>");
  home.file("Applications/Broken.app/Contents/Info.plist", "not a plist");
  home.file("Applications/Other.app/Contents/Info.plist", xmlInfoPlist("com.example.other"));
  // A bundle's plist may be binary as well as XML, and both must yield the identifier.
  ASSERT_TRUE(writeBinaryPlist(apps / "Binary.app/Contents/Info.plist",
                               PlistDict{{"CFBundleIdentifier", "com.example.binary"}}));

  FakeProcessReader reader;
  // Other.app has a valid identifier, so only the changed uid can keep com.example.other out of
  // the result.
  ProcessRow otherUser = rowRunning(9, apps / "Other.app/Contents/MacOS/Other");
  otherUser.uid += 1;
  // Rows 10 and 11 belong to one bundle, the second from a subfolder of MacOS, and give a single
  // entry. Row 12 lies inside two bundles and must yield the helper's own identifier. Linux
  // appends " (deleted)" to the path of a program file that has been removed, as in row 13, and
  // the bundle must still be found. The rows after that add nothing.
  reader.setRows({
      otherUser, rowRunning(10, apps / "Editor.app/Contents/MacOS/Editor"),
      rowRunning(11, apps / "Editor.app/Contents/MacOS/bin/editor-cli"),
      rowRunning(12, apps / "Editor.app/Contents/Frameworks/Editor Helper.app/Contents/MacOS/"
                            "Editor Helper"),
      rowRunning(13, apps / "Binary.app/Contents/MacOS/Binary (deleted)"),
      rowRunning(14, apps / "NoInfo.app/Contents/MacOS/NoInfo"),
      rowRunning(15, apps / "NoId.app/Contents/MacOS/NoId"),
      rowRunning(16, apps / "Broken.app/Contents/MacOS/Broken"),
      rowRunning(17, apps / "Editor.app/Contents/Resources/tool"),  // not in MacOS/
      rowRunning(18, apps / ".app/Contents/MacOS/nameless"), rowRunning(19, "/usr/bin/bash"),
      rowRunning(20, ""),  // unreadable executable
  });
  // The seam puts the fake behind the call without an argument, so both forms must agree.
  ScopedSeam<ProcessReader> scoped(reader);

  const std::set<std::string> expected = {"com.example.binary", "com.example.editor",
                                          "com.example.editor.helper"};
  EXPECT_EQ(runningBundleIDs(), expected);
  EXPECT_EQ(runningBundleIDs(reader), expected);
}

TEST(RunningBundleIDs, NothingRunsWhenTheTableIsUnreadable) {
  // No rows are set on this reader; the call must answer with an empty set.
  FakeProcessReader reader;
  EXPECT_TRUE(runningBundleIDs(reader).empty());
}

TEST(RunningBundleIDs, FindsARealProcessRunningFromABundle) {
  test::TempHome home;
  home.file("Sleeper.app/Contents/Info.plist", xmlInfoPlist("com.example.sleeper"));
  const fs::path program = home.path("Sleeper.app/Contents/MacOS/sleeper");
  // copy_file does not create folders, so the parent has to exist first. The copy keeps the
  // permission bits and stays executable.
  fs::create_directories(program.parent_path());
  // A copy, not a link: the kernel reports the resolved program file.
  fs::copy_file("/bin/sleep", program);

  test::Child child({program.string(), "30"});
  ASSERT_NE(child.pid(), -1);

  bool found = false;
  // The pauses add up to about 20 seconds at most, less than the 30 seconds the child sleeps.
  for (int i = 0; i < 2000 && !found; ++i) {
    found = runningBundleIDs().contains("com.example.sleeper");
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The child has to be gone before the last check, which expects its bundle to have left the
  // list.
  child.stop();
  EXPECT_TRUE(found);
  EXPECT_FALSE(runningBundleIDs().contains("com.example.sleeper"));
}

// Quitting an application signals only its own processes: found by the bundle they run
// from, never by their name. Its bundle is its own: the test above may run at the same time
// and looks for every process of its bundle.
TEST(QuitApplication, SignalsTheProcessesOfTheBundleOnly) {
  test::TempHome home;
  home.file("Quitter.app/Contents/Info.plist", xmlInfoPlist("com.example.quitter"));
  const fs::path bundled = home.path("Quitter.app/Contents/MacOS/quitter");
  // The same program outside any bundle, which must survive the quit.
  const fs::path namesake = home.path("elsewhere/sleeper");
  fs::create_directories(bundled.parent_path());
  fs::create_directories(namesake.parent_path());
  fs::copy_file("/bin/sleep", bundled);
  fs::copy_file("/bin/sleep", namesake);

  test::Child app({bundled.string(), "30"});
  test::Child other({namesake.string(), "30"});
  ASSERT_NE(app.pid(), -1);
  ASSERT_NE(other.pid(), -1);
  auto& reader = processReader();
  std::vector<std::int32_t> pids;
  for (int i = 0; i < 2000 && pids.empty(); ++i) {
    pids = applicationProcesses("com.example.quitter", reader.processes(), reader);
    if (pids.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Exactly one pid is expected, so the copy outside the bundle must not be picked up.
  EXPECT_EQ(pids, std::vector<std::int32_t>{app.pid()});
  // An empty identifier must match no process, or a quit without a name could reach unrelated
  // programs.
  EXPECT_TRUE(applicationProcesses("", reader.processes(), reader).empty());
  // Neither child runs from a bundle with this identifier, so the count is 0.
  EXPECT_EQ(quitApplication("com.example.other", reader), 0);

  EXPECT_EQ(quitApplication("com.example.quitter", reader), 1);
  // Waits without reaping: the child's own stop() reaps it.
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(app.pid()), &info, WEXITED | WNOWAIT), 0);
  // sleep does not handle SIGTERM, so the signal's default action ends it. si_code then says that
  // a signal killed it, and si_status holds the signal's number.
  EXPECT_EQ(info.si_code, CLD_KILLED);
  EXPECT_EQ(info.si_status, SIGTERM);
  EXPECT_EQ(::kill(other.pid(), 0), 0);  // the namesake still runs
  other.stop();
}

}  // namespace
}  // namespace quillbay::platform
