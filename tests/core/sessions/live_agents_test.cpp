/*
 * Checks which processes count as using a path, first through the pure matching function and then
 * through the live lookup. A table feeds made-up process records to holders; a fake process reader
 * then drives liveAgents with chosen users, files, sockets and working folders. The last test
 * starts real children that each use one temporary folder in a different way, and polls liveAgents
 * until the answer settles. Expected lists are in ascending pid order throughout, because the
 * comparison is on the whole list.
 */
#include "core/sessions/live_agents.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/platform/seam.h"
#include "core/platform/text.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay::Attributor {
namespace {
namespace fs = std::filesystem;

using Uses = std::vector<ProcessUse>;
using Holders = std::vector<Holder>;

// The default command line contains no slash, so it can't name a path in the table. Such a record
// can match only through its held paths.
ProcessUse holding(std::int32_t pid, std::string name, std::vector<std::string> paths,
                   std::string commandLine = "prog") {
  return {pid, std::move(name), std::move(commandLine), std::move(paths)};
}

// With no held paths, a match can come only from the command line, and the short name "prog" must
// never show up in a result.
ProcessUse naming(std::int32_t pid, std::string commandLine) {
  return {pid, "prog", std::move(commandLine), {}};
}

// One row of the table: the path asked about, the records searched, and the exact list wanted. The
// behaviour text is printed on failure to tell which row broke.
struct MatchCase {
  const char* behaviour;
  std::string path;
  Uses processes;
  Holders expected;
};

TEST(Holders, MatchesHeldPathsAndCommandLines) {
  // The fixed part is 21 characters, so 21 + 279 = 300, well past the 120 that a result keeps.
  const std::string long300 = "node /tmp/claude-501/" + std::string(279, 'a');
  // 130 two-byte characters: the cut counts characters, not bytes.
  std::string accented = "/tmp/claude-501 ";
  for (int i = 0; i < 130; ++i) accented += "\xC3\xA9";
  // The prefix takes 16 characters, which leaves 104 of the 130 accented ones. At two bytes each
  // the result is 16 + 208 = 224 bytes, so a cut at 120 bytes would give a different text.
  const std::string accented120 = platform::firstCharacters(accented, 120);
  ASSERT_EQ(accented120.size(), 16u + 2 * 104);

  // Held paths match on whole path components, with /private/tmp and /private/var treated as /tmp
  // and /var. Command lines match by plain substring, so /tmp/claude-5010 counts there but not as
  // a held path. The empty path needs its own row because empty text is a substring of every
  // command line, yet nobody may be reported for it.
  const MatchCase cases[] = {
      {"a file inside the path, /private form",
       "/tmp/claude-501",
       {holding(501, "node", {"/private/tmp/claude-501/x/log.txt"})},
       {{501, "node"}}},
      {"the path itself",
       "/tmp/claude-501",
       {holding(501, "node", {"/tmp/claude-501"})},
       {{501, "node"}}},
      {"a longer name the path is a text prefix of",
       "/tmp/claude-501",
       {holding(501, "node", {"/tmp/claude-5010/x", "/tmp/claude-5010"})},
       {}},
      {"a /private path given",
       "/private/tmp/claude-501",
       {holding(7, "zsh", {"/tmp/claude-501/cwd"})},
       {{7, "zsh"}}},
      {"/private/var and /private/tmp forms",
       "/var/folders/x",
       {holding(8, "a", {"/private/var/folders/x/y"})},
       {{8, "a"}}},
      {"a command line naming the path replaces the short name, kept as written",
       "/tmp/claude-501",
       {holding(501, "node", {"/tmp/claude-501/x/log.txt"},
                "node /private/tmp/claude-501/server.js")},
       {{501, "node /private/tmp/claude-501/server.js"}}},
      {"the command line wins whichever record comes first",
       "/tmp/claude-501",
       {naming(501, "node /tmp/claude-501/server.js"), holding(501, "node", {"/tmp/claude-501/x"})},
       {{501, "node /tmp/claude-501/server.js"}}},
      {"a command line naming the path alone",
       "/tmp/claude-501",
       {naming(3, "python3 -m http.server -d /tmp/claude-501")},
       {{3, "python3 -m http.server -d /tmp/claude-501"}}},
      {"a command line is matched by substring",
       "/tmp/claude-501",
       {naming(3, "cat /tmp/claude-5010/log")},
       {{3, "cat /tmp/claude-5010/log"}}},
      {"a command line of 300 characters is cut to 120",
       "/tmp/claude-501",
       {naming(501, long300)},
       {{501, long300.substr(0, 120)}}},
      {"the cut counts characters", "/tmp/claude-501", {naming(4, accented)}, {{4, accented120}}},
      {"one pair per pid",
       "/p",
       {holding(5, "vim", {"/p/a", "/p/b", "/p"}), holding(5, "vim", {"/p/c"})},
       {{5, "vim"}}},
      {"pid order",
       "/p",
       {holding(900, "c", {"/p/1"}), naming(42, "tool /p"), holding(501, "b", {"/p/2"})},
       {{42, "tool /p"}, {501, "b"}, {900, "c"}}},
      {"nothing uses the path",
       "/p",
       {holding(1, "a", {"/q/p", "/pp"}), naming(2, "ls /q"), holding(3, "c", {})},
       {}},
      {"an empty path is used by nobody", "", {holding(1, "a", {"/a"}), naming(2, "ls /q")}, {}},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(holders(c.path, c.processes), c.expected) << c.behaviour;
  }
}

// Each fake process isolates one rule: a is found by its socket, b by its working folder and c by
// its command line. The test's own process, d and e must stay out of the result.
TEST(LiveAgents, AsksTheProcessReaderForTheUsersOtherProcesses) {
  test::FakeProcessReader reader;
  platform::ScopedSeam<platform::ProcessReader> seam(reader);
  const auto self = static_cast<std::int32_t>(::getpid());
  // The ids are built from the real pid so that the row for self is recognised as the caller.
  // Counting upwards also fixes the order of the expected list.
  const std::int32_t a = self + 1, b = self + 2, c = self + 3, d = self + 4, e = self + 5;
  platform::ProcessRow other = test::FakeProcessReader::row(e, "theirs");
  // A uid one above the effective one makes this row another user's, so its file inside the path
  // must not count.
  other.uid = ::geteuid() + 1;
  // The arguments of c carry blanks at both ends, yet the expected text is "agent /w/p/x": the
  // arguments are joined with spaces and the outer blanks trimmed.
  reader.setRows({test::FakeProcessReader::row(self, "quillbay"),
                  test::FakeProcessReader::row(a, "node", {"node", "server.js"}),
                  test::FakeProcessReader::row(b, "zsh", {"-zsh"}),
                  test::FakeProcessReader::row(c, "agent", {"  agent", "/w/p/x", " "}),
                  test::FakeProcessReader::row(d, "gone"), other});
  reader.setOpenFiles(self, {"/w/p/held"});
  // This path only shares its opening text with /w/p, which leaves the socket as the sole reason
  // to report a.
  reader.setOpenFiles(a, {"/w/p0/x"});
  reader.setSocketPaths(a, {"/w/p/agent.sock"});
  reader.setWorkingFolder(b, "/w/p/src");
  // Neither entry may count for d: the first is marked as deleted, the second lies in a sibling
  // folder.
  reader.setOpenFiles(d, {"/w/p/data.db (deleted)", "/w/p0/y"});
  reader.setOpenFiles(e, {"/w/p/theirs"});

  EXPECT_EQ(liveAgents("/w/p"), (Holders{{a, "node"}, {b, "zsh"}, {c, "agent /w/p/x"}}));
}

// Waits until `ready` holds, at most 10 s, giving children time to reach their steady state.
template <typename Ready>
void waitUntil(Ready ready) {
  // The steady clock keeps the limit at 10 s even if the system time is changed. Running out of
  // time isn't reported here; the caller's own check afterwards has to fail.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ready() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Kills a forked child when the test ends, however it ends.
struct ForkedGuard {
  // Stays at -1 when nothing was forked, as in a run without root, and the destructor then does
  // nothing.
  pid_t pid = -1;
  ~ForkedGuard() {
    if (pid > 0) test::killChild(pid);
  }
};

// A forked child that never calls exec keeps its parent's short name, so the socket child is
// expected under the name read here.
std::string ownShortName() {
  std::ifstream in("/proc/self/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

TEST(LiveAgents, FindsRealProcessesUsingAPath) {
  test::TempHome home;
  const fs::path p = home.folder("p");
  const std::string socketPath = (p / "agent.sock").string();
  // Strictly less, because strcpy in the child also writes the terminating null into sun_path.
  ASSERT_LT(socketPath.size(), sizeof(sockaddr_un{}.sun_path));

  // Forked before this process opens anything in the path, so it holds only its socket.
  test::ReadyPipe bound;
  ForkedGuard socketChild{test::forkRunning([&]() -> int {
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    CHILD_CHECK(sock >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    CHILD_CHECK(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    CHILD_CHECK(bound.signal());
    for (;;) ::pause();
  })};
  // The child signals only after bind succeeds, so from here on the socket is known to exist.
  ASSERT_TRUE(bound.waitForSignal());

  const fs::path heldFile = home.file("p/deep/held.log", "x");
  const fs::path workFolder = home.folder("p/work");
  // The text before this path in the command line is 40 characters, so 100 more push it past 120
  // and make the cut take effect. Nothing has to exist at this path.
  const std::string named = (p / std::string(100, 'n')).string();
  // "p0" begins with the text of the path but lies outside it.
  const fs::path prefixFile = home.file("p0/held.log", "x");
  // The shell opens the file as descriptor 3 and exec hands it on to sleep. The final command line
  // is just "sleep 60", so only the open file ties the process to the path.
  test::Child holdsFile({"/bin/sh", "-c", "exec sleep 60 3<\"$1\"", "sh", heldFile.string()});
  test::Child worksInside(
      {"/bin/sh", "-c", "cd \"$1\" && exec sleep 60", "sh", workFolder.string()});
  // The loop keeps the shell itself running, so its arguments go on naming the path. The sleep it
  // starts each second doesn't name it.
  test::Child namesPath({"/bin/sh", "-c", "while sleep 1; do :; done", "sh", named});
  // The control case: it is started like the first child but holds a file under p0, and it is
  // missing from the expected list.
  test::Child holdsPrefixed({"/bin/sh", "-c", "exec sleep 60 3<\"$1\"", "sh", prefixFile.string()});
  for (const test::Child* child : {&holdsFile, &worksInside, &namesPath, &holdsPrefixed})
    ASSERT_GT(child->pid(), 0);

  // This process and one of another user hold files in the path too.
  const int ownFd = ::open(heldFile.c_str(), O_RDONLY | O_CLOEXEC);
  // With this file open the test process itself uses the path, so a result without its pid shows
  // that the caller is left out.
  ASSERT_GE(ownFd, 0);
  ForkedGuard otherUser;
  // Only root can switch a child to another user, so that part of the check is skipped otherwise.
  const bool root = ::geteuid() == 0;
  if (root) {
    test::ReadyPipe dropped;
    otherUser.pid = test::forkRunning([&]() -> int {
      // Still holds ownFd, inherited, and opens another before giving up root.
      const int fd = ::open((p / "deep").c_str(), O_RDONLY | O_DIRECTORY);
      // The folder is opened before the switch, so the held descriptor doesn't depend on what the
      // new user may open.
      CHILD_CHECK(fd >= 0 && test::dropToNobody());
      CHILD_CHECK(dropped.signal());
      for (;;) ::pause();
    });
    ASSERT_TRUE(dropped.waitForSignal());
  } else {
    std::printf("not root: no process of another user is started\n");
  }

  const std::string command = "/bin/sh -c while sleep 1; do :; done sh " + named;
  Holders expected = {
      {holdsFile.pid(), "sleep"},
      {worksInside.pid(), "sleep"},
      {namesPath.pid(), platform::firstCharacters(command, 120)},
      {socketChild.pid, ownShortName()},
  };
  // Pids are handed out at run time, so the list has to be sorted to match the ascending order of
  // the result.
  std::sort(expected.begin(), expected.end(),
            [](const Holder& x, const Holder& y) { return x.pid < y.pid; });
  // Assigned inside the polling condition, so after a timeout the last answer is still here for
  // the comparison to print.
  Holders got;
  // The shells name the path until they exec sleep, so wait for the steady picture.
  waitUntil([&] { return (got = liveAgents(p.string())) == expected; });
  EXPECT_EQ(got, expected);
  ::close(ownFd);
}

}  // namespace
}  // namespace quillbay::Attributor
