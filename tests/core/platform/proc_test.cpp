/*
 * Checks how processes are described from /proc: their rows, descendants, open files, working
 * folder, sockets and service unit. Some tests read the real /proc, about this process or a child
 * they start; others point ProcFsReader at a hand-written tree, where odd and damaged entries can
 * be set up exactly. Across these calls an absent optional means the facts could not be read,
 * while an empty list means there were none; heldPaths gives a plain list and is empty in both
 * cases. The last test replaces the process-wide reader through ScopedSeam.
 */
#include "core/platform/proc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {
namespace fs = std::filesystem;

using test::Child;

// Returns a copy of the first row with this pid, or nothing, so the result outlives a temporary
// table passed in.
std::optional<ProcessRow> findRow(const std::vector<ProcessRow>& rows, std::int32_t pid) {
  for (const ProcessRow& row : rows) {
    if (row.pid == pid) return row;
  }
  return std::nullopt;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(ProcFsReader, DescribesTheTestProcessItself) {
  ProcFsReader reader;
  // Taken before the table is read: this process was already running, so its start time cannot be
  // later.
  const auto before = std::chrono::system_clock::now();
  std::vector<ProcessRow> rows = reader.processes();
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(
      std::is_sorted(rows.begin(), rows.end(),
                     [](const ProcessRow& a, const ProcessRow& b) { return a.pid < b.pid; }));
  std::optional<ProcessRow> self = findRow(rows, ::getpid());
  ASSERT_TRUE(self);
  EXPECT_EQ(self->ppid, ::getppid());
  EXPECT_EQ(self->uid, ::geteuid());
  EXPECT_FALSE(self->kernelThread);
  EXPECT_EQ(self->executable, fs::read_symlink("/proc/self/exe").string());
  // The kernel keeps at most 15 characters of a process name, which leaves "core_platform_t"; the
  // full name is still in argv.
  EXPECT_EQ(self->name, std::string("core_platform_tests").substr(0, 15));
  ASSERT_FALSE(self->argv.empty());
  EXPECT_EQ(fs::path(self->argv[0]).filename(), "core_platform_tests");
  EXPECT_GT(self->rssBytes, 0);
  EXPECT_GE(self->cpuSeconds, 0.0);
  EXPECT_LE(self->started, before);
  // Process 1 started no later than this one.
  std::optional<ProcessRow> init = findRow(rows, 1);
  // Process 1 may not be in the table, so its absence is not a failure.
  if (init) {
    EXPECT_LE(init->started, self->started);
  }

  EXPECT_TRUE(findRow(reader.processesOfUser(::geteuid()), ::getpid()));
  EXPECT_FALSE(findRow(reader.processesOfUser(::geteuid() + 12345), ::getpid()));
}

TEST(ProcFsReader, SeesAChildsOpenFileAndWorkingFolder) {
  test::TempHome home;
  fs::path folder = home.folder("work dir");
  fs::path held = home.file("data/held file.db", "x");
  // The folder and file are passed as $1 and $2, with "sh" as $0, so the spaces in their names
  // need no escaping in the script. exec keeps the pid while sleep takes the shell's place, and
  // descriptor 3 stays open across it.
  Child child({"/bin/sh", "-c", "cd \"$1\" && exec sleep 60 3<\"$2\"", "sh", folder.string(),
               held.string()});
  ASSERT_GT(child.pid(), 0);

  ProcFsReader reader;
  // Declared outside the loop so that the checks after it see the last attempt, whether it
  // succeeded or not.
  std::optional<ProcessRow> row;
  std::optional<std::vector<std::string>> open;
  // Until sleep runs with the file open; mid-exec the new name shows before the new argv,
  // and a row read across the exec holds the shell's arguments with sleep's name.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    row = findRow(reader.processes(), child.pid());
    if (row && row->name == "sleep" && !row->argv.empty() && row->argv.front() == "sleep") {
      open = reader.openFiles(child.pid());
      if (open && contains(*open, held.string())) break;
    }
    // 1000 attempts with 10 ms between them allow about ten seconds; after that the checks below
    // report what is missing.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(row);
  ASSERT_TRUE(open);
  EXPECT_TRUE(contains(*open, held.string()));
  for (const std::string& path : *open) EXPECT_TRUE(path.starts_with("/")) << path;
  EXPECT_TRUE(std::is_sorted(open->begin(), open->end()));
  // The list is sorted, so equal paths would be neighbours and this finds no duplicates.
  EXPECT_EQ(std::adjacent_find(open->begin(), open->end()), open->end());
  // The program itself is mapped, as lsof lists it.
  EXPECT_TRUE(contains(*open, row->executable)) << row->executable;
  EXPECT_EQ(row->name, "sleep");
  EXPECT_EQ(row->argv, (std::vector<std::string>{"sleep", "60"}));
  EXPECT_EQ(row->ppid, ::getpid());
  EXPECT_EQ(reader.workingFolder(child.pid()), folder.string());

  // Stops the child only after the checks that need it alive; from then on both queries have
  // nothing to read.
  child.stop();
  EXPECT_EQ(reader.openFiles(child.pid()), std::nullopt);
  EXPECT_EQ(reader.workingFolder(child.pid()), std::nullopt);
}

TEST(ProcFsReader, DescendantsOfThisProcessHoldItsChild) {
  Child child({"/bin/sleep", "60"});
  ASSERT_GT(child.pid(), 0);
  ProcFsReader reader;
  const std::optional<std::vector<std::int32_t>> tree = reader.tryDescendants(::getpid(), 1000);
  ASSERT_TRUE(tree);
  // The tree starts with the process that was asked about, followed by its descendants.
  EXPECT_EQ(tree->front(), ::getpid());
  EXPECT_NE(std::find(tree->begin(), tree->end(), child.pid()), tree->end());
}

TEST(ProcFsReader, GoneProcessHasNoFilesOrFolder) {
  ProcFsReader reader;
  EXPECT_EQ(reader.openFiles(-5), std::nullopt);
  EXPECT_EQ(reader.workingFolder(-5), std::nullopt);
}

// A fake /proc tree: the kernel's file formats, written by hand.
class FakeProcTree : public ::testing::Test {
 protected:
  void SetUp() override { root_ = home_.folder("proc"); }

  void write(const std::string& relative, const std::string& contents) {
    fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    // home_.file is given a path relative to the home folder, so the path below root_ is converted
    // back first.
    home_.file(fs::relative(path, home_.home()).string(), contents);
  }
  void link(const std::string& relative, const std::string& target) {
    fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    // The target need not exist: the reader wants the text of the link, such as "pipe:[12345]",
    // just as the kernel presents it.
    fs::create_symlink(target, path);
  }
  // A stat line with the given fields and zeros elsewhere.
  static std::string stat(int pid, const std::string& comm, int ppid, int utime, int stime,
                          long long startTicks, long long rssPages) {
    // The field positions matter: 4194304 is the flags field, the times are in clock ticks, and
    // the resident size is in pages. The name is put in parentheses unescaped, as the kernel does.
    return std::to_string(pid) + " (" + comm + ") S " + std::to_string(ppid) +
           " 0 0 0 -1 4194304 0 0 0 0 " + std::to_string(utime) + " " + std::to_string(stime) +
           " 0 0 20 0 1 0 " + std::to_string(startTicks) + " 1000 " + std::to_string(rssPages) +
           " 18446744073709551615 0 0 0 0 0 0 0 0 0 0 0 0 17 0 0 0 0 0 0\n";
  }

  test::TempHome home_;
  fs::path root_;
};

// A service of the user's own service manager, told by its cgroup: not a program the desktop
// launched (app-…), not a login session or the manager itself, not a system service.
TEST(UserServiceUnit, NamesOnlyServicesOfTheUsersManager) {
  const std::string manager = "/user.slice/user-1000.slice/user@1000.service";
  struct Case {
    std::string cgroup;
    std::optional<std::string> unit;
  };
  const Case cases[] = {
      {"0::" + manager + "/app.slice/ollama.service\n", "ollama.service"},
      {"0::" + manager + "/session.slice/jupyter@lab.service\n", "jupyter@lab.service"},
      {"0::" + manager + "/app.slice/app-gnome-firefox-4242.scope\n", std::nullopt},
      {"0::" + manager + "/app.slice/app-org.kde.konsole@0a1b.service\n", std::nullopt},
      {"0::" + manager + "/init.scope\n", std::nullopt},
      {"0::" + manager + "\n", std::nullopt},
      {"0::/user.slice/user-1000.slice/session-2.scope\n", std::nullopt},
      {"0::/system.slice/nginx.service\n", std::nullopt},
      // The older split layout names systemd's own hierarchy; other controllers do not count.
      {"4:pids:" + manager + "/app.slice/x.service\n1:name=systemd:" + manager +
           "/app.slice/syncthing.service\n0::/\n",
       "syncthing.service"},
      {"4:pids:" + manager + "/app.slice/x.service\n", std::nullopt},
      {"", std::nullopt},
      {"garbage", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::userServiceUnit(c.cgroup), c.unit) << c.cgroup;
}

TEST_F(FakeProcTree, ServiceUnitIsReadFromTheProcessCgroup) {
  write("77/cgroup", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/a.service\n");
  write("78/cgroup", "0::/user.slice/user-1000.slice/session-2.scope\n");
  platform::ProcFsReader reader(root_);
  EXPECT_EQ(reader.userServiceUnit(77), "a.service");
  EXPECT_EQ(reader.userServiceUnit(78), std::nullopt);
  // Process 79 has no cgroup file, which gives the same answer as having no unit.
  EXPECT_EQ(reader.userServiceUnit(79), std::nullopt);
}

TEST_F(FakeProcTree, DescendantsComeFromEachThreadsChildren) {
  write("100/task/100/children", "101 102 ");
  write("100/task/107/children", "106");  // a child started by another thread
  write("101/task/101/children", "103 104");
  write("103/task/103/children", "");
  write("104/task/104/children", "105 100");  // a damaged list that loops back
  // 102 and 106 ended meanwhile: they are in the tree, without children.
  write("200/stat", "200 (no lists) S 1 0 0 0");
  // One thread left, and not the leader: its list is found by reading the task folder.
  write("108/task/109/children", "110");
  platform::ProcFsReader reader(root_);
  // There is no task/108 folder, so looking just at the leader's thread would miss child 110.
  EXPECT_EQ(reader.tryDescendants(108, 10), (std::vector<std::int32_t>{108, 110}));
  // The walk goes depth first: 101 and everything below it come before 102, and 106 from the
  // second thread comes last. 104 lists 100 again, but a pid already in the tree is not entered
  // twice, so the loop ends.
  EXPECT_EQ(reader.tryDescendants(100, 100),
            (std::vector<std::int32_t>{100, 101, 103, 104, 105, 102, 106}));
  // The limit counts the starting process as well, and cuts the same walk after three pids.
  EXPECT_EQ(reader.tryDescendants(100, 3), (std::vector<std::int32_t>{100, 101, 103}));
  // An empty list is an answer, a process without children, unlike the absent lists of 200 below.
  EXPECT_EQ(reader.tryDescendants(103, 10), (std::vector<std::int32_t>{103}));
  EXPECT_EQ(reader.tryDescendants(200, 10), std::nullopt);  // no lists: the caller reads the table
  EXPECT_EQ(reader.tryDescendants(999, 10), std::nullopt);
}

TEST_F(FakeProcTree, ParsesRowsAndDropsUnreadableOnes) {
  // Ticks and pages differ between systems, so the expected values are built from the running
  // system's own units.
  const long hz = ::sysconf(_SC_CLK_TCK);
  const long page = ::sysconf(_SC_PAGESIZE);
  write("stat", "cpu  1 2 3 4\nintr 5\nbtime 1700000000\nprocesses 9\n");
  // A name with spaces and parentheses ends at the last ")".
  write("123/stat", stat(123, "my (odd) name", 77, 3 * hz, hz, 250 * hz + hz / 2, 10));
  // The Uid line holds the real, effective, saved and file system ids; the row takes the second,
  // 1001, not the real 1000.
  write("123/status", "Name:\tmy (odd) name\nUid:\t1000\t1001\t1001\t1001\nGid:\t5\t5\t5\t5\n");
  // The length of 9 keeps the NUL bytes that separate the arguments. The last argument is not
  // valid UTF-8 and has to come through unchanged.
  write("123/cmdline", std::string("a\0b c\0\xFF\xFE\0", 9));
  link("123/exe", "/opt/x/bin/tool");
  // A kernel thread: no command line and no program, and the kernel's flag says so.
  std::string kernelStat = stat(2, "kthreadd", 0, 0, 0, 0, 0);
  // The 9 replaced characters are the flags with a space on each side, so no other field shifts.
  kernelStat.replace(kernelStat.find(" 4194304 "), 9, " 2129984 ");  // PF_KTHREAD among others
  write("2/stat", kernelStat);
  write("2/status", "Uid:\t0\t0\t0\t0\n");
  write("2/cmdline", "");
  // Gone while being read: its folder is there but "stat" is not.
  write("124/status", "Uid:\t0\t0\t0\t0\n");
  write("124/cmdline", "");
  write("125/stat", "garbage");
  write("125/status", "Uid:\t0\t0\t0\t0\n");
  write("125/cmdline", "");
  // "self" is not a number, so it must not add a row for the pid 1 inside it.
  write("self/stat", stat(1, "x", 0, 0, 0, 0, 0));

  std::vector<ProcessRow> rows = ProcFsReader(root_).processes();
  // Only 2 and 123 remain: 124 has no stat file, 125 has one that cannot be parsed, and "self" is
  // skipped.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].pid, 2);
  EXPECT_TRUE(rows[0].argv.empty());
  EXPECT_EQ(rows[0].executable, "");
  EXPECT_EQ(rows[0].name, "kthreadd");
  EXPECT_TRUE(rows[0].kernelThread);

  const ProcessRow& row = rows[1];
  EXPECT_EQ(row.pid, 123);
  EXPECT_EQ(row.ppid, 77);
  EXPECT_EQ(row.uid, 1001u);
  EXPECT_EQ(row.name, "my (odd) name");
  EXPECT_EQ(row.argv, (std::vector<std::string>{"a", "b c", "\xFF\xFE"}));
  EXPECT_EQ(row.executable, "/opt/x/bin/tool");
  EXPECT_FALSE(row.kernelThread);
  EXPECT_EQ(row.rssBytes, 10 * page);
  // 3 seconds of user time and 1 second of system time add up to 4.
  EXPECT_DOUBLE_EQ(row.cpuSeconds, 4.0);
  // The process started 250.5 seconds after boot: 1700000000 + 250 gives the whole seconds. With
  // 100 ticks a second the rest is 50 * 1000000000 / 100, or 500000000 ns.
  const auto expectedStart = std::chrono::system_clock::from_time_t(1700000250) +
                             std::chrono::nanoseconds((hz / 2) * 1'000'000'000LL / hz);
  EXPECT_EQ(row.started, expectedStart);
}

// The pids are read side by side; the table still comes back whole and in pid order.
TEST_F(FakeProcTree, ManyProcessesComeBackWholeInPidOrder) {
  write("stat", "btime 1700000000\n");
  std::vector<std::int32_t> expected;
  // Goes down from 900 to 3 in steps of 3, which makes 300 processes written in falling order.
  for (int pid = 900; pid >= 2; pid -= 3) {
    write(std::to_string(pid) + "/stat", stat(pid, "p" + std::to_string(pid), 1, 0, 0, 0, 0));
    write(std::to_string(pid) + "/status", "Uid:\t0\t0\t0\t0\n");
    write(std::to_string(pid) + "/cmdline", "p" + std::to_string(pid) + std::string(1, '\0'));
    // Inserting at the front turns the falling order into the rising one the table must have.
    expected.insert(expected.begin(), pid);
  }
  std::vector<ProcessRow> rows = ProcFsReader(root_).processes();
  std::vector<std::int32_t> pids;
  for (const ProcessRow& row : rows) {
    pids.push_back(row.pid);
    // Name and argument both carry the pid, so a row mixed from two processes would show here.
    EXPECT_EQ(row.argv, std::vector<std::string>{row.name}) << row.pid;
  }
  EXPECT_EQ(pids, expected);
}

TEST_F(FakeProcTree, WithoutBootTimeTheTableIsUnreadable) {
  write("stat", "cpu  1 2 3 4\n");
  write("7/stat", stat(7, "x", 1, 0, 0, 0, 0));
  write("7/status", "Uid:\t0\t0\t0\t0\n");
  write("7/cmdline", "x");
  // Start times are counted from boot, so without btime not even the otherwise complete row of 7
  // is returned.
  EXPECT_TRUE(ProcFsReader(root_).processes().empty());
  EXPECT_TRUE(ProcFsReader(root_ / "missing").processes().empty());
}

TEST_F(FakeProcTree, OpenFilesJoinDescriptorsAndMappedFiles) {
  link("9/fd/0", "/dev/null");
  link("9/fd/1", "pipe:[12345]");
  link("9/fd/2", "socket:[678]");
  link("9/fd/3", "/home/u/Library/db.sqlite");
  link("9/fd/4", "/home/u/Library/db.sqlite");
  link("9/cwd", "/home/u/project");
  write("9/maps",
        "55d0a0000000-55d0a0001000 r--p 00000000 08:01 131 /usr/bin/tool\n"
        "55d0a2000000-55d0a2021000 rw-p 00000000 00:00 0                          [heap]\n"
        "7f0000000000-7f0000100000 r--s 00000000 08:01 77   /home/u/models/blob with space\n"
        "7f0000100000-7f0000200000 rw-p 00000000 00:00 0 \n"
        "7f0000200000-7f0000300000 r--p 00000000 08:01 131  /usr/bin/tool\n"
        "7f0000300000-7f0000301000 r-xp 00001000 08:01 131  /usr/bin/tool\n"
        "7f0000301000-7f0000302000 rw-p 00000000 00:00 0    [anon:cache/pool]\n"
        "7f0000302000-7f0000303000 rw-p 00000000 00:00 0    /\n");
  ProcFsReader reader(root_);
  // The pipe, the socket, [heap] and the unnamed mapping are left out, and so is
  // [anon:cache/pool], which has a slash but does not start with one. The database held by two
  // descriptors and the program mapped three times appear once each. The working folder is not
  // among the open files.
  EXPECT_EQ(reader.openFiles(9),
            (std::vector<std::string>{"/", "/dev/null", "/home/u/Library/db.sqlite",
                                      "/home/u/models/blob with space", "/usr/bin/tool"}));
  EXPECT_EQ(reader.workingFolder(9), "/home/u/project");
  EXPECT_EQ(reader.openFiles(10), std::nullopt);
  fs::create_directories(root_ / "11");  // no readable descriptor folder
  // The process folder exists but has no fd folder, so the answer is absent, not an empty list.
  EXPECT_EQ(reader.openFiles(11), std::nullopt);
  EXPECT_EQ(reader.workingFolder(11), std::nullopt);
}

TEST_F(FakeProcTree, SocketPathsAreNamedThroughTheUnixTable) {
  link("9/fd/0", "/dev/null");
  link("9/fd/3", "socket:[5001]");
  link("9/fd/4", "socket:[5002]");
  link("9/fd/5", "socket:[5003]");
  link("9/fd/6", "socket:[5004]");
  link("12/fd/0", "/dev/null");
  // One table serves all processes; the inode in the seventh column ties a line to a
  // "socket:[...]" link.
  write("net/unix",
        "Num       RefCount Protocol Flags    Type St Inode Path\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01 5001 /run/user/1000/bus\n"
        "0000000000000000: 00000003 00000000 00000000 0001 03 5002\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01 5003 @/tmp/.X11-unix/X0\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01 5004 /tmp/my app/x.sock\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01 7777 /tmp/other.sock\n");
  ProcFsReader reader(root_);
  // 5002 has no path, 5003 has an abstract name that starts with "@" and is no file, and 7777 is
  // not held by process 9. The space in "my app" belongs to the path.
  EXPECT_EQ(reader.unixSocketPaths(9),
            (std::vector<std::string>{"/run/user/1000/bus", "/tmp/my app/x.sock"}));
  // Process 12 has descriptors but no sockets, so its list is empty; process 10 does not exist and
  // gives nothing.
  EXPECT_EQ(reader.unixSocketPaths(12), std::vector<std::string>{});
  EXPECT_EQ(reader.unixSocketPaths(10), std::nullopt);
}

TEST_F(FakeProcTree, HeldPathsJoinFilesFolderAndSocketsButNotDeletedFiles) {
  link("9/fd/0", "/dev/null");
  link("9/fd/3", "/tmp/gone.log (deleted)");
  link("9/fd/4", "socket:[5001]");
  link("9/cwd", "/home/u/project");
  write("9/maps", "7f0000000000-7f0000100000 r--s 00000000 08:01 77   /tmp/old.db (deleted)\n");
  write("net/unix",
        "Num       RefCount Protocol Flags    Type St Inode Path\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01 5001 /tmp/x.sock\n");
  ProcFsReader reader(root_);
  // Both entries marked "(deleted)" are dropped, one from a descriptor and one from the maps; the
  // working folder and the socket's path are merged in, sorted.
  EXPECT_EQ(reader.heldPaths(9),
            (std::vector<std::string>{"/dev/null", "/home/u/project", "/tmp/x.sock"}));
  EXPECT_EQ(reader.heldPaths(10), std::vector<std::string>{});
}

TEST(ProcFsReader, HeldPathsOfThisProcessNameItsSocketAndSkipDeletedFiles) {
  test::TempHome home;
  const fs::path socketPath = home.tmp() / "held.sock";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The size must be strictly smaller, because the copy below also writes the closing NUL.
  ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  // Binding is enough to give the socket its path; it need not listen.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const fs::path doomed = home.file("doomed.txt", "x");
  const int doomedFd = ::open(doomed.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(doomedFd, 0);
  // Removed while the descriptor is still open, so the kernel adds " (deleted)" to the link's
  // text.
  fs::remove(doomed);

  ProcFsReader reader;
  std::optional<std::vector<std::string>> sockets = reader.unixSocketPaths(::getpid());
  ASSERT_TRUE(sockets);
  EXPECT_TRUE(contains(*sockets, socketPath.string()));
  std::optional<std::vector<std::string>> open = reader.openFiles(::getpid());
  ASSERT_TRUE(open);
  // openFiles keeps the kernel's marker, and heldPaths below filters such entries out.
  EXPECT_TRUE(contains(*open, doomed.string() + " (deleted)"));

  const std::vector<std::string> held = reader.heldPaths(::getpid());
  EXPECT_TRUE(contains(held, socketPath.string()));
  EXPECT_TRUE(contains(held, fs::current_path().string()));
  EXPECT_FALSE(contains(held, doomed.string() + " (deleted)"));
  // The path must not come back with its marker stripped either, since no file is there any more.
  EXPECT_FALSE(contains(held, doomed.string()));
  ::close(doomedFd);
  ::close(sock);
}

TEST(ProcessReaderSeam, InstalledReaderServesEveryone) {
  test::FakeProcessReader fake;
  fake.setRows({test::FakeProcessReader::row(42, "node", {"node", "server.js"}),
                test::FakeProcessReader::row(43, "vim")});
  // Files, folder and sockets are set for 42 and not for 43, which shows what the fake answers for
  // a process without them.
  fake.setOpenFiles(42, {"/a/b"});
  fake.setWorkingFolder(42, "/a");
  fake.setSocketPaths(42, {"/a/s.sock"});
  {
    // The fake serves processReader() until the end of this block, so it has to outlive the block.
    ScopedSeam<ProcessReader> scoped(fake);
    EXPECT_EQ(&processReader(), &fake);
    EXPECT_EQ(processReader().processes().size(), 2u);
    EXPECT_EQ(processReader().openFiles(42), (std::vector<std::string>{"/a/b"}));
    EXPECT_EQ(processReader().openFiles(43), std::nullopt);
    EXPECT_EQ(processReader().workingFolder(42), "/a");
    EXPECT_EQ(processReader().heldPaths(42), (std::vector<std::string>{"/a", "/a/b", "/a/s.sock"}));
    EXPECT_EQ(processReader().heldPaths(43), std::vector<std::string>{});
    EXPECT_EQ(processReader().processesOfUser(::geteuid()).size(), 2u);
    EXPECT_TRUE(processReader().processesOfUser(::geteuid() + 1).empty());
  }
  // One direct call to processes() and two to processesOfUser(), which reads the table through
  // processes(), make 3.
  EXPECT_EQ(fake.processCalls(), 3);
  EXPECT_NE(&processReader(), &fake);
  // Once the block ends the real reader is back, and it finds this test's own process.
  EXPECT_TRUE(findRow(processReader().processes(), ::getpid()));
}

}  // namespace
}  // namespace quillbay::platform
