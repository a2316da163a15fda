// The running processes as /proc shows them: the process table (what ps prints), the files
// each process holds open (what lsof prints) and its working folder. One reader serves every
// caller that would run ps, pgrep or lsof. The real reader keeps no state and is thread-safe;
// the process-wide reader can be replaced in tests (ScopedSeam<ProcessReader>).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/platform/seam.h"

namespace quillbay::platform {

// One process, as one line of ps would describe it.
struct ProcessRow {
  std::int32_t pid = 0;
  std::int32_t ppid = 0;
  std::uint32_t uid = 0;          // effective user id (the owner ps and lsof -u go by)
  Date started{};                 // boot time plus the process's start ticks
  std::int64_t rssBytes = 0;      // resident memory
  double cpuSeconds = 0;          // user plus system time used so far
  std::string executable;         // resolved program path; empty when unreadable
  std::string name;               // kernel's short name (comm), at most 15 bytes
  std::vector<std::string> argv;  // raw bytes; empty for kernel threads and zombies
  bool kernelThread = false;      // holds no descriptor, mapping or sandbox of a user's

  bool operator==(const ProcessRow&) const = default;
};

// One process as the cheap first look at the table sees it.
struct ProcessParent {
  std::int32_t pid = 0;
  std::int32_t ppid = 0;
  bool operator==(const ProcessParent&) const = default;
};

// The seam every process question goes through. Implementations must be safe to call from
// several threads at once.
class ProcessReader {
 public:
  virtual ~ProcessReader() = default;

  // Every process that could be read, in ascending pid order. A process that ends while it
  // is being read is left out without a message; no row is dropped for undecodable bytes.
  // An unreadable table gives an empty list.
  virtual std::vector<ProcessRow> processes() = 0;

  // The same list, or nothing when the table itself cannot be read, for callers that must
  // not take an unreadable table for one without their process. The default answers
  // processes(), for readers that cannot tell the two apart.
  virtual std::optional<std::vector<ProcessRow>> tryProcesses();

  // The pid and parent of every process, in ascending pid order, or nothing when the table
  // cannot be read: a look that reads one small file per process, for callers that then want
  // details of a few. The default answers from tryProcesses().
  virtual std::optional<std::vector<ProcessParent>> tryParents();

  // The rows of the listed processes that could be read (as processes() reads them), in
  // ascending pid order; a pid that is gone is left out. The default filters processes().
  virtual std::vector<ProcessRow> processesWithIds(const std::vector<std::int32_t>& pids);

  // `pid` and its descendants, found from the children each process lists, `pid` first and
  // at most `limit` of them, or nothing when `pid`'s children cannot be listed. A look at one
  // tree, for callers that would otherwise read the whole table to find it. The default
  // answers nothing.
  virtual std::optional<std::vector<std::int32_t>> tryDescendants(std::int32_t pid,
                                                                  std::size_t limit);

  // The absolute paths the process holds open: its open descriptors that name a path and
  // the files it has mapped (its program and libraries among them), each path once.
  // Nothing when the process has gone or its descriptors cannot be read (another user's
  // process, or one that made itself undumpable); an empty list is a valid answer.
  virtual std::optional<std::vector<std::string>> openFiles(std::int32_t pid) = 0;

  // The process's current working folder; nothing when it has gone or cannot be read.
  virtual std::optional<std::string> workingFolder(std::int32_t pid) = 0;

  // The file-system paths of the Unix sockets among the process's open descriptors, each
  // once (abstract and unnamed sockets have none). Nothing when the process has gone or its
  // descriptors cannot be read.
  virtual std::optional<std::vector<std::string>> unixSocketPaths(std::int32_t pid) = 0;

  // The Flatpak application id of a sandboxed process: "name" in the [Application] group of
  // the /.flatpak-info its sandbox shows it, else the id of an "app-flatpak-<id>-<n>.scope"
  // in its cgroup. Nothing for an unsandboxed process, one that has gone, or one we may not
  // look into. The default answers nothing, for readers that know no sandboxes.
  virtual std::optional<std::string> sandboxedAppID(std::int32_t pid);

  // The unit of the user's service manager that runs the process as a service
  // (userServiceUnit of its cgroup). Nothing for any other process, one that has gone, or one
  // we may not look into. The default answers nothing, for readers that know no services.
  virtual std::optional<std::string> userServiceUnit(std::int32_t pid);

  // Every path the process holds, as lsof would name them: open files, mapped files, the
  // working folder and Unix-socket paths, sorted, each once. Paths of deleted files (ending
  // " (deleted)") are left out. What cannot be read is passed over, so a process we may not
  // look into gives what little is readable, often nothing. The default joins openFiles(),
  // workingFolder() and unixSocketPaths().
  virtual std::vector<std::string> heldPaths(std::int32_t pid);

  // The processes whose effective user id is `uid`, as processes() lists them.
  std::vector<ProcessRow> processesOfUser(std::uint32_t uid);
  // The processes whose effective user id is `uid`, as tryProcesses() lists them; nothing
  // when the table cannot be read.
  std::optional<std::vector<ProcessRow>> tryProcessesOfUser(std::uint32_t uid);
};

// Reads a /proc tree. `root` defaults to the real one; tests may point it at a fake tree
// that holds "stat" (with a "btime" line), "net/unix" and per-pid folders with "stat",
// "status", "cmdline", "exe", "cwd", "fd/", "maps", "cgroup" and "root/".
class ProcFsReader : public ProcessReader {
 public:
  explicit ProcFsReader(std::filesystem::path root = "/proc");

  std::vector<ProcessRow> processes() override;
  // Nothing when the root cannot be listed or its "stat" gives no boot time.
  std::optional<std::vector<ProcessRow>> tryProcesses() override;
  // One read of "stat" per process, one after another.
  std::optional<std::vector<ProcessParent>> tryParents() override;
  // Read one after another: a handful of processes is not worth a thread pool.
  std::vector<ProcessRow> processesWithIds(const std::vector<std::int32_t>& pids) override;
  // Reads "<pid>/task/<tid>/children" of each thread; nothing when the kernel keeps no such
  // lists. A process that ends meanwhile lists no children.
  std::optional<std::vector<std::int32_t>> tryDescendants(std::int32_t pid,
                                                          std::size_t limit) override;
  std::optional<std::vector<std::string>> openFiles(std::int32_t pid) override;
  std::optional<std::string> workingFolder(std::int32_t pid) override;
  // Socket inodes of the descriptors, named through "net/unix" of the root.
  std::optional<std::vector<std::string>> unixSocketPaths(std::int32_t pid) override;
  // Reads "<pid>/root/.flatpak-info" and "<pid>/cgroup" below the root.
  std::optional<std::string> sandboxedAppID(std::int32_t pid) override;
  // Reads "<pid>/cgroup" below the root.
  std::optional<std::string> userServiceUnit(std::int32_t pid) override;
  // The same paths from one listing of the descriptors.
  std::vector<std::string> heldPaths(std::int32_t pid) override;

 private:
  // bootTime() of the root, read again after a second: a hook asks for a few processes at a
  // time, and "stat" is one of the slower files the kernel writes.
  std::optional<std::int64_t> recentBootTime();

  std::filesystem::path root_;
  std::mutex bootTimeLock_;
  std::optional<std::int64_t> bootTime_;
  std::chrono::steady_clock::time_point bootTimeRead_;
};

// The boot time in seconds since 1970: the "btime" line of "stat" in the /proc tree at
// `root`. Nothing when the file cannot be read or holds no such line.
std::optional<std::int64_t> bootTime(const std::filesystem::path& root = "/proc");

// The service unit a /proc "cgroup" file places its process in: the last component of the
// unified hierarchy's path (else the "name=systemd" one's) when it ends in ".service", lies
// below a "user@<uid>.service" component (the user's service manager) and does not begin with
// "app-" (a program the desktop launched, as "app-*.scope" launches are). Nothing otherwise.
std::optional<std::string> userServiceUnit(std::string_view cgroupText);

// A program path as /proc names it, without the " (deleted)" the kernel adds once the file
// was replaced or removed.
std::string_view withoutDeletedMark(std::string_view path);

// The process-wide reader: the reader a test installed with ScopedSeam<ProcessReader> when
// there is one, else a reader of the real /proc. Thread-safe.
ProcessReader& processReader();

// The calling process's id, and the effective user it runs as. Never fail.
std::int32_t currentProcessID();
std::uint32_t effectiveUserID();

}  // namespace quillbay::platform
