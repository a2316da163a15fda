#include "core/platform/proc.h"

#include <dirent.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <map>
#include <set>
#include <string_view>

#include "core/platform/file_head.h"
#include "core/platform/flatpak.h"
#include "core/platform/folder_records.h"
#include "core/platform/text.h"
#include "core/platform/unique_fd.h"

namespace quillbay::platform {
namespace {

// Whole contents of a file below `dirfd`. /proc files report size 0, so read to the end.
std::optional<std::string> readAt(int dirfd, const char* name) {
  UniqueFd fd(::openat(dirfd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return std::nullopt;
  std::string data;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  return data;
}

std::optional<std::string> readLinkAt(int dirfd, const char* name) {
  std::string target(256, '\0');
  for (;;) {
    ssize_t n = ::readlinkat(dirfd, name, target.data(), target.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);  // possibly cut: try again with more room
  }
}

template <typename Int>
std::optional<Int> parseNumber(std::string_view text) {
  Int value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> splitWhitespace(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
    if (i > start) parts.push_back(text.substr(start, i - start));
  }
  return parts;
}

struct StatFields {
  std::string name;
  std::int32_t ppid = 0;
  std::uint64_t utime = 0, stime = 0, startTicks = 0;
  std::int64_t rssPages = 0;
  bool kernelThread = false;
};

// The kernel's PF_KTHREAD bit in the flags field of "stat".
constexpr std::uint64_t kKernelThreadFlag = 0x00200000;

// "pid (comm) state ppid ...": comm may hold spaces and ")", so it ends at the last ")".
std::optional<StatFields> parseStat(std::string_view text) {
  size_t open = text.find('(');
  size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return std::nullopt;
  StatFields f;
  f.name = std::string(text.substr(open + 1, close - open - 1));
  // Index 0 is the state (field 3 of proc(5)).
  std::vector<std::string_view> rest = splitWhitespace(text.substr(close + 1));
  if (rest.size() < 22) return std::nullopt;
  auto ppid = parseNumber<std::int32_t>(rest[1]);
  auto flags = parseNumber<std::uint64_t>(rest[6]);
  auto utime = parseNumber<std::uint64_t>(rest[11]);
  auto stime = parseNumber<std::uint64_t>(rest[12]);
  auto start = parseNumber<std::uint64_t>(rest[19]);
  auto rss = parseNumber<std::int64_t>(rest[21]);
  if (!ppid || !utime || !stime || !start || !rss) return std::nullopt;
  f.ppid = *ppid;
  f.utime = *utime;
  f.stime = *stime;
  f.startTicks = *start;
  f.rssPages = *rss;
  f.kernelThread = flags && (*flags & kKernelThreadFlag) != 0;
  return f;
}

// The effective id from the "Uid:" line (real, effective, saved, file system).
std::optional<std::uint32_t> parseEffectiveUid(std::string_view status) {
  size_t at = 0;
  while (at < status.size()) {
    size_t end = status.find('\n', at);
    if (end == std::string_view::npos) end = status.size();
    std::string_view line = status.substr(at, end - at);
    if (line.starts_with("Uid:")) {
      std::vector<std::string_view> ids = splitWhitespace(line.substr(4));
      if (ids.size() < 2) return std::nullopt;
      return parseNumber<std::uint32_t>(ids[1]);
    }
    at = end + 1;
  }
  return std::nullopt;
}

std::vector<std::string> splitArgv(const std::string& cmdline) {
  std::vector<std::string> argv;
  size_t at = 0;
  while (at < cmdline.size()) {
    size_t end = cmdline.find('\0', at);
    if (end == std::string::npos) end = cmdline.size();
    argv.emplace_back(cmdline, at, end - at);
    at = end + 1;
  }
  return argv;
}

bool isAllDigits(std::string_view name) {
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Date startDate(std::int64_t btime, std::uint64_t ticks, long hz) {
  using namespace std::chrono;
  auto h = static_cast<std::uint64_t>(hz);
  // Split ticks so that long uptimes cannot overflow the nanosecond count.
  nanoseconds sinceBoot = seconds(static_cast<std::int64_t>(ticks / h)) +
                          nanoseconds(static_cast<std::int64_t>((ticks % h) * 1'000'000'000 / h));
  return Date(duration_cast<Date::duration>(seconds(btime) + sinceBoot));
}

// Mapped file paths from /proc/pid/maps: "start-end perms offset dev inode   path". No field
// before the path holds a "/", so a path is the line from its first "/" on, when a space
// comes before it ("[anon:a/b]" names no file).
void addMappedFiles(std::string_view maps, std::set<std::string>& paths) {
  // A file is mapped in a few pieces one after another: each is added once.
  std::string_view last;
  size_t at = 0;
  while (at < maps.size()) {
    size_t end = maps.find('\n', at);
    if (end == std::string_view::npos) end = maps.size();
    const std::string_view line = maps.substr(at, end - at);
    at = end + 1;
    const size_t slash = line.find('/');
    if (slash == std::string_view::npos || slash == 0 || line[slash - 1] != ' ') continue;
    const std::string_view path = line.substr(slash);
    if (path == last) continue;
    last = path;
    paths.emplace(path);
  }
}

// Calls `each` with the link target of every open descriptor of the process; false when the
// descriptors cannot be listed. The folder is listed with getdents64 straight into a buffer:
// a directory stream would ask its status and flags first, two calls more for each process.
template <typename Each>
bool forEachDescriptor(int pidDirFd, Each each) {
  const UniqueFd fdDir(::openat(pidDirFd, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fdDir.valid()) return false;
  thread_local std::vector<char> records;
  std::size_t used = 0;
  // A listing cut short (the process ended meanwhile) gives the descriptors read by then.
  readFolderRecords(fdDir.get(), records, used);
  for (std::size_t at = 0; at < used;) {
    const auto* entry = reinterpret_cast<const dirent64*>(records.data() + at);
    at += entry->d_reclen;
    if (!isAllDigits(entry->d_name)) continue;
    // A descriptor closed since the listing is simply not open any more.
    if (std::optional<std::string> target = readLinkAt(fdDir.get(), entry->d_name))
      each(std::move(*target));
  }
  return true;
}

// Bound paths by inode from net/unix: "Num RefCount Protocol Flags Type St Inode Path".
// Only the inodes asked for are kept; abstract names ("@…") are no paths.
std::map<std::uint64_t, std::string> unixSocketNames(std::string_view table,
                                                     const std::set<std::uint64_t>& inodes) {
  std::map<std::uint64_t, std::string> names;
  size_t at = 0;
  while (at < table.size()) {
    size_t end = table.find('\n', at);
    if (end == std::string_view::npos) end = table.size();
    std::string_view line = table.substr(at, end - at);
    at = end + 1;
    size_t i = 0;
    std::string_view inodeText;
    for (int field = 0; field < 7 && i < line.size(); ++field) {
      while (i < line.size() && line[i] == ' ') ++i;
      size_t start = i;
      while (i < line.size() && line[i] != ' ') ++i;
      if (field == 6) inodeText = line.substr(start, i - start);
    }
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size() || line[i] != '/') continue;
    std::optional<std::uint64_t> inode = parseNumber<std::uint64_t>(inodeText);
    if (inode && inodes.contains(*inode)) names.emplace(*inode, std::string(line.substr(i)));
  }
  return names;
}

// What turns the numbers of "stat" into a row's units.
struct Clock {
  std::int64_t btime = 0;
  long hz = 100;
  long pageSize = 4096;
};

// The row of one process of the /proc tree at `root`; nothing when it is gone or unreadable.
std::optional<ProcessRow> readRow(const std::filesystem::path& root, const std::string& pidText,
                                  const Clock& clock) {
  auto pid = parseNumber<std::int32_t>(pidText);
  if (!pid) return std::nullopt;
  // Everything is read through one descriptor of the pid's folder, so a reused pid can
  // never mix two processes into one row.
  UniqueFd pidDir(::open((root / pidText).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!pidDir.valid()) return std::nullopt;
  std::optional<std::string> status = readAt(pidDir.get(), "status");
  std::optional<std::string> cmdline = readAt(pidDir.get(), "cmdline");
  if (!status || !cmdline) return std::nullopt;
  std::optional<std::uint32_t> uid = parseEffectiveUid(*status);
  if (!uid) return std::nullopt;
  std::string executable = readLinkAt(pidDir.get(), "exe").value_or(std::string());
  // Read last: when it still answers, the process outlived the reads above, so an empty
  // command line or program path is the process's own and not a sign that it ended.
  std::optional<std::string> statText = readAt(pidDir.get(), "stat");
  if (!statText) return std::nullopt;
  std::optional<StatFields> stat = parseStat(*statText);
  if (!stat) return std::nullopt;

  ProcessRow row;
  row.pid = *pid;
  row.ppid = stat->ppid;
  row.uid = *uid;
  row.started = startDate(clock.btime, stat->startTicks, clock.hz);
  row.rssBytes = stat->rssPages * clock.pageSize;
  row.cpuSeconds = static_cast<double>(stat->utime + stat->stime) / static_cast<double>(clock.hz);
  row.executable = std::move(executable);
  row.name = std::move(stat->name);
  row.argv = splitArgv(*cmdline);
  row.kernelThread = stat->kernelThread;
  return row;
}

}  // namespace

std::optional<std::int64_t> bootTime(const std::filesystem::path& root) {
  UniqueFd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return std::nullopt;
  std::optional<std::string> stat = readAt(dir.get(), "stat");
  if (!stat) return std::nullopt;
  std::string_view text = *stat;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (line.starts_with("btime ")) return parseNumber<std::int64_t>(line.substr(6));
    at = end + 1;
  }
  return std::nullopt;
}

std::string_view withoutDeletedMark(std::string_view path) {
  constexpr std::string_view kMark = " (deleted)";
  if (path.ends_with(kMark)) path.remove_suffix(kMark.size());
  return path;
}

std::optional<std::vector<ProcessRow>> ProcessReader::tryProcesses() {
  return processes();
}

std::vector<ProcessRow> ProcessReader::processesOfUser(std::uint32_t uid) {
  std::vector<ProcessRow> rows = processes();
  std::erase_if(rows, [uid](const ProcessRow& row) { return row.uid != uid; });
  return rows;
}

std::vector<std::string> ProcessReader::heldPaths(std::int32_t pid) {
  std::set<std::string> paths;
  auto add = [&paths](std::string_view path) {
    // The kernel marks an unlinked file so; no such path exists any more.
    if (path.starts_with('/') && !path.ends_with(" (deleted)")) paths.emplace(path);
  };
  if (std::optional<std::vector<std::string>> files = openFiles(pid))
    for (const std::string& path : *files) add(path);
  if (std::optional<std::string> folder = workingFolder(pid)) add(*folder);
  if (std::optional<std::vector<std::string>> sockets = unixSocketPaths(pid))
    for (const std::string& path : *sockets) add(path);
  return std::vector<std::string>(paths.begin(), paths.end());
}

std::optional<std::string> ProcessReader::sandboxedAppID(std::int32_t) {
  return std::nullopt;
}

std::optional<std::string> ProcessReader::userServiceUnit(std::int32_t) {
  return std::nullopt;
}

std::optional<std::vector<ProcessRow>> ProcessReader::tryProcessesOfUser(std::uint32_t uid) {
  std::optional<std::vector<ProcessRow>> rows = tryProcesses();
  if (rows) std::erase_if(*rows, [uid](const ProcessRow& row) { return row.uid != uid; });
  return rows;
}

ProcFsReader::ProcFsReader(std::filesystem::path root) : root_(std::move(root)) {}

std::vector<ProcessRow> ProcFsReader::processes() {
  return tryProcesses().value_or(std::vector<ProcessRow>{});
}

std::optional<std::int64_t> ProcFsReader::recentBootTime() {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(bootTimeLock_);
  if (!bootTime_ || now - bootTimeRead_ >= std::chrono::seconds(1)) {
    bootTime_ = bootTime(root_);
    bootTimeRead_ = now;
  }
  return bootTime_;
}

std::optional<std::vector<ProcessRow>> ProcFsReader::tryProcesses() {
  std::optional<std::int64_t> btime = recentBootTime();
  if (!btime) return std::nullopt;
  long hz = ::sysconf(_SC_CLK_TCK);
  long pageSize = ::sysconf(_SC_PAGESIZE);
  if (hz <= 0) hz = 100;
  if (pageSize <= 0) pageSize = 4096;

  DIR* dir = ::opendir(root_.c_str());
  if (!dir) return std::nullopt;
  std::vector<std::string> pids;
  while (dirent* entry = ::readdir(dir)) {
    if (isAllDigits(entry->d_name)) pids.emplace_back(entry->d_name);
  }
  ::closedir(dir);

  // Each process is a handful of small reads that wait on the kernel, and a desktop runs
  // hundreds: they are read side by side, each into its own slot. Isolated, so that a
  // caller holding a lock while it reads never picks up unrelated pool work that wants the
  // same lock.
  std::vector<std::optional<ProcessRow>> slots(pids.size());
  const Clock clock{*btime, hz, pageSize};
  auto readOne = [&](std::size_t index) { slots[index] = readRow(root_, pids[index], clock); };
  tbb::this_task_arena::isolate([&] { tbb::parallel_for(std::size_t{0}, pids.size(), readOne); });
  std::vector<ProcessRow> rows;
  rows.reserve(slots.size());
  for (std::optional<ProcessRow>& slot : slots)
    if (slot) rows.push_back(std::move(*slot));
  std::sort(rows.begin(), rows.end(),
            [](const ProcessRow& a, const ProcessRow& b) { return a.pid < b.pid; });
  return rows;
}

std::optional<std::vector<ProcessParent>> ProcFsReader::tryParents() {
  UniqueFd rootFd(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!rootFd.valid()) return std::nullopt;
  DIR* dir = ::fdopendir(::dup(rootFd.get()));
  if (!dir) return std::nullopt;
  std::vector<ProcessParent> parents;
  while (dirent* entry = ::readdir(dir)) {
    if (!isAllDigits(entry->d_name)) continue;
    auto pid = parseNumber<std::int32_t>(entry->d_name);
    if (!pid) continue;
    const std::string statPath = std::string(entry->d_name) + "/stat";
    std::optional<std::string> text = readAt(rootFd.get(), statPath.c_str());
    if (!text) continue;  // ended meanwhile
    // Only the parent is needed: the field after the state, after the last ")".
    const std::size_t close = text->rfind(')');
    if (close == std::string::npos) continue;
    std::vector<std::string_view> rest = splitWhitespace(std::string_view(*text).substr(close + 1));
    if (rest.size() < 2) continue;
    if (auto ppid = parseNumber<std::int32_t>(rest[1])) parents.push_back({*pid, *ppid});
  }
  ::closedir(dir);
  std::sort(parents.begin(), parents.end(),
            [](const ProcessParent& a, const ProcessParent& b) { return a.pid < b.pid; });
  return parents;
}

std::vector<ProcessRow> ProcFsReader::processesWithIds(const std::vector<std::int32_t>& pids) {
  std::optional<std::int64_t> btime = recentBootTime();
  if (!btime) return {};
  Clock clock{*btime, ::sysconf(_SC_CLK_TCK), ::sysconf(_SC_PAGESIZE)};
  if (clock.hz <= 0) clock.hz = 100;
  if (clock.pageSize <= 0) clock.pageSize = 4096;
  std::vector<ProcessRow> rows;
  for (std::int32_t pid : std::set<std::int32_t>(pids.begin(), pids.end()))
    if (std::optional<ProcessRow> row = readRow(root_, std::to_string(pid), clock))
      rows.push_back(std::move(*row));
  return rows;
}

namespace {

// The children the threads of the process list, each once; nothing when its task folder
// cannot be listed.
std::optional<std::vector<std::int32_t>> childrenOf(const std::filesystem::path& root,
                                                    std::int32_t pid) {
  const std::string pidText = std::to_string(pid);
  const std::string tasks = (root / pidText / "task").string();
  UniqueFd tasksFd(::open(tasks.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!tasksFd.valid()) return std::nullopt;
  std::vector<std::int32_t> children;
  auto add = [&children](std::string_view list) {
    for (std::string_view word : splitWhitespace(list))
      if (auto child = parseNumber<std::int32_t>(word)) children.push_back(*child);
  };
  // The task folder has one link more for each thread: with one, the leader's list is all
  // there is, and the folder need not be read (the common case: most processes run one).
  struct stat info {};
  if (::fstat(tasksFd.get(), &info) == 0 && info.st_nlink == 3) {
    const std::string listPath = pidText + "/children";
    if (const std::optional<std::string> list = readAt(tasksFd.get(), listPath.c_str())) {
      add(*list);
      std::sort(children.begin(), children.end());
      children.erase(std::unique(children.begin(), children.end()), children.end());
      return children;
    }
  }
  DIR* dir = ::fdopendir(::dup(tasksFd.get()));
  if (!dir) return std::nullopt;
  while (dirent* entry = ::readdir(dir)) {
    if (!isAllDigits(entry->d_name)) continue;
    const std::string listPath = std::string(entry->d_name) + "/children";
    const std::optional<std::string> list = readAt(tasksFd.get(), listPath.c_str());
    if (!list) continue;  // the thread ended meanwhile
    add(*list);
  }
  ::closedir(dir);
  std::sort(children.begin(), children.end());
  children.erase(std::unique(children.begin(), children.end()), children.end());
  return children;
}

}  // namespace

std::optional<std::vector<std::int32_t>> ProcFsReader::tryDescendants(std::int32_t pid,
                                                                      std::size_t limit) {
  // The kernel's lists are the only source: without one for `pid` the caller reads the table.
  const std::optional<std::vector<std::int32_t>> first = childrenOf(root_, pid);
  if (!first) return std::nullopt;
  if (limit == 0) return std::vector<std::int32_t>{};
  std::vector<std::int32_t> tree{pid};
  std::set<std::int32_t> seen{pid};
  std::vector<std::int32_t> waiting(first->rbegin(), first->rend());
  while (!waiting.empty() && tree.size() < limit) {
    const std::int32_t next = waiting.back();
    waiting.pop_back();
    if (!seen.insert(next).second) continue;
    tree.push_back(next);
    const std::vector<std::int32_t> children =
        childrenOf(root_, next).value_or(std::vector<std::int32_t>{});
    waiting.insert(waiting.end(), children.rbegin(), children.rend());
  }
  return tree;
}

std::optional<std::vector<std::int32_t>> ProcessReader::tryDescendants(std::int32_t, std::size_t) {
  return std::nullopt;
}

std::optional<std::vector<ProcessParent>> ProcessReader::tryParents() {
  std::optional<std::vector<ProcessRow>> rows = tryProcesses();
  if (!rows) return std::nullopt;
  std::vector<ProcessParent> parents;
  for (const ProcessRow& row : *rows) parents.push_back({row.pid, row.ppid});
  return parents;
}

std::vector<ProcessRow> ProcessReader::processesWithIds(const std::vector<std::int32_t>& pids) {
  const std::set<std::int32_t> wanted(pids.begin(), pids.end());
  std::vector<ProcessRow> rows = processes();
  std::erase_if(rows, [&](const ProcessRow& row) { return !wanted.count(row.pid); });
  return rows;
}

std::optional<std::vector<std::string>> ProcFsReader::openFiles(std::int32_t pid) {
  UniqueFd pidDir(
      ::open((root_ / std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!pidDir.valid()) return std::nullopt;
  std::set<std::string> paths;
  const bool listed = forEachDescriptor(pidDir.get(), [&paths](std::string target) {
    if (target.starts_with('/')) paths.insert(std::move(target));
  });
  if (!listed) return std::nullopt;
  // Mapped files stay in use after their descriptor is closed (model files, databases).
  if (std::optional<std::string> maps = readAt(pidDir.get(), "maps")) addMappedFiles(*maps, paths);
  return std::vector<std::string>(paths.begin(), paths.end());
}

std::optional<std::string> ProcFsReader::workingFolder(std::int32_t pid) {
  UniqueFd pidDir(
      ::open((root_ / std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!pidDir.valid()) return std::nullopt;
  return readLinkAt(pidDir.get(), "cwd");
}

namespace {

// The socket inode a descriptor's link target names ("socket:[123]"), if it names one.
std::optional<std::uint64_t> socketInode(std::string_view target) {
  if (!target.starts_with("socket:[") || !target.ends_with(']')) return std::nullopt;
  return parseNumber<std::uint64_t>(target.substr(8, target.size() - 9));
}

// The bound paths of the sockets, from the tree's Unix-socket table.
std::vector<std::string> socketPaths(const std::filesystem::path& root,
                                     const std::set<std::uint64_t>& inodes) {
  if (inodes.empty()) return {};
  UniqueFd net(::open((root / "net").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::optional<std::string> table =
      net.valid() ? readAt(net.get(), "unix") : std::optional<std::string>{};
  if (!table) return {};
  std::set<std::string> paths;
  for (auto& [inode, path] : unixSocketNames(*table, inodes)) paths.insert(std::move(path));
  return std::vector<std::string>(paths.begin(), paths.end());
}

}  // namespace

std::optional<std::vector<std::string>> ProcFsReader::unixSocketPaths(std::int32_t pid) {
  UniqueFd pidDir(
      ::open((root_ / std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!pidDir.valid()) return std::nullopt;
  std::set<std::uint64_t> inodes;
  const bool listed = forEachDescriptor(pidDir.get(), [&inodes](const std::string& target) {
    if (std::optional<std::uint64_t> inode = socketInode(target)) inodes.insert(*inode);
  });
  if (!listed) return std::nullopt;
  return socketPaths(root_, inodes);
}

std::vector<std::string> ProcFsReader::heldPaths(std::int32_t pid) {
  UniqueFd pidDir(
      ::open((root_ / std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!pidDir.valid()) return {};
  std::set<std::string> paths;
  std::set<std::uint64_t> inodes;
  const bool listed = forEachDescriptor(pidDir.get(), [&](std::string target) {
    if (std::optional<std::uint64_t> inode = socketInode(target)) {
      inodes.insert(*inode);
    } else if (target.starts_with('/')) {
      paths.insert(std::move(target));
    }
  });
  if (listed)
    if (std::optional<std::string> maps = readAt(pidDir.get(), "maps"))
      addMappedFiles(*maps, paths);
  if (std::optional<std::string> folder = readLinkAt(pidDir.get(), "cwd")) paths.insert(*folder);
  for (std::string& path : socketPaths(root_, inodes)) paths.insert(std::move(path));
  // The kernel marks an unlinked file so; no such path exists any more.
  std::erase_if(paths, [](const std::string& path) {
    return !path.starts_with('/') || path.ends_with(" (deleted)");
  });
  return std::vector<std::string>(paths.begin(), paths.end());
}

std::optional<std::string> ProcFsReader::sandboxedAppID(std::int32_t pid) {
  // Both name the application in their first lines; the rest of a large file is not read.
  constexpr std::size_t kCap = 8 * 1024;
  const std::filesystem::path folder = root_ / std::to_string(pid);
  // Seen through the process's own root, so this is the sandbox's file, not ours.
  if (std::optional<std::string> info = readTextHead(folder / "root" / ".flatpak-info", kCap)) {
    if (std::optional<std::string> id = flatpakInfoAppID(*info)) return id;
  }
  if (std::optional<std::string> cgroup = readTextHead(folder / "cgroup", kCap))
    return cgroupFlatpakAppID(*cgroup);
  return std::nullopt;
}

std::optional<std::string> ProcFsReader::userServiceUnit(std::int32_t pid) {
  constexpr std::size_t kCap = 8 * 1024;
  const std::optional<std::string> cgroup =
      readTextHead(root_ / std::to_string(pid) / "cgroup", kCap);
  if (!cgroup) return std::nullopt;
  return platform::userServiceUnit(*cgroup);
}

namespace {

// The service unit a cgroup path names (see userServiceUnit), or nothing.
std::optional<std::string> serviceOfCgroupPath(std::string_view path) {
  const std::vector<std::string_view> units = splitDroppingEmpty(path, '/');
  if (units.size() < 2) return std::nullopt;
  const bool belowManager = std::any_of(units.begin(), units.end() - 1, [](std::string_view unit) {
    return unit.starts_with("user@") && unit.ends_with(".service");
  });
  const std::string_view last = units.back();
  if (!belowManager || !last.ends_with(".service") || last.starts_with("app-")) return std::nullopt;
  return std::string(last);
}

}  // namespace

std::optional<std::string> userServiceUnit(std::string_view cgroupText) {
  // "0::<path>" is the unified hierarchy; "<n>:name=systemd:<path>" systemd's own in the
  // older split layout, where the unified line may say only "/".
  for (std::string_view line : splitDroppingEmpty(cgroupText, '\n')) {
    const std::size_t first = line.find(':');
    if (first == std::string_view::npos) continue;
    const std::size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    if (!controllers.empty() && controllers != "name=systemd") continue;
    if (std::optional<std::string> unit = serviceOfCgroupPath(line.substr(second + 1))) return unit;
  }
  return std::nullopt;
}

ProcessReader& processReader() {
  if (ProcessReader* reader = ScopedSeam<ProcessReader>::installed()) return *reader;
  static ProcFsReader real;
  return real;
}

std::int32_t currentProcessID() {
  return static_cast<std::int32_t>(::getpid());
}

std::uint32_t effectiveUserID() {
  return static_cast<std::uint32_t>(::geteuid());
}

}  // namespace quillbay::platform
