/*
 * Answers process queries from memory: setters fill a row table and per-pid maps, and the
 * overrides return copies taken under one mutex, so a test can change the data while other threads
 * read. The unreadable flag affects queries on the row table, while the per-pid lookups go by
 * their maps alone. Full-table reads and parent queries are counted before their outcome is known,
 * so failed ones count too.
 */
#include "tests/support/fake_process_reader.h"

#include <unistd.h>

namespace quillbay::test {

void FakeProcessReader::setRows(std::vector<platform::ProcessRow> rows) {
  std::lock_guard lock(mutex_);
  rows_ = std::move(rows);
}

void FakeProcessReader::addRow(platform::ProcessRow row) {
  std::lock_guard lock(mutex_);
  rows_.push_back(std::move(row));
}

void FakeProcessReader::setOpenFiles(std::int32_t pid, std::vector<std::string> paths) {
  std::lock_guard lock(mutex_);
  // Replaces the earlier list for this pid. An empty list still makes an entry, so the answer is
  // then "no open files" and not "unreadable".
  openFiles_[pid] = std::move(paths);
}

void FakeProcessReader::setWorkingFolder(std::int32_t pid, std::string folder) {
  std::lock_guard lock(mutex_);
  folders_[pid] = std::move(folder);
}

void FakeProcessReader::setSocketPaths(std::int32_t pid, std::vector<std::string> paths) {
  std::lock_guard lock(mutex_);
  sockets_[pid] = std::move(paths);
}

void FakeProcessReader::setServiceUnit(std::int32_t pid, std::string unit) {
  std::lock_guard lock(mutex_);
  services_[pid] = std::move(unit);
}

void FakeProcessReader::setUnreadable(bool unreadable) {
  std::lock_guard lock(mutex_);
  unreadable_ = unreadable;
}

int FakeProcessReader::processCalls() const {
  std::lock_guard lock(mutex_);
  return processCalls_;
}

int FakeProcessReader::parentCalls() const {
  std::lock_guard lock(mutex_);
  return parentCalls_;
}

std::optional<std::vector<platform::ProcessParent>> FakeProcessReader::tryParents() {
  {
    // The lock ends with this block: std::mutex is not recursive, so a base implementation that
    // calls a locking override of this object would deadlock if it were still held.
    std::lock_guard lock(mutex_);
    ++parentCalls_;
  }
  return ProcessReader::tryParents();
}

void FakeProcessReader::setListsChildren(bool lists) {
  std::lock_guard lock(mutex_);
  listsChildren_ = lists;
}

std::optional<std::vector<std::int32_t>> FakeProcessReader::tryDescendants(std::int32_t pid,
                                                                           std::size_t limit) {
  std::lock_guard lock(mutex_);
  if (!listsChildren_ || unreadable_) return std::nullopt;
  // Walks breadth first, with `tree` as both queue and result. If 11 and 13 have parent 10, and 12
  // has parent 11, asking for 10 gives 10, 11, 13, 12; a limit of 3 stops after 13. The pid itself
  // comes first even without a row or with a limit of 0, and is never added again, so a row naming
  // itself as parent does no harm.
  std::vector<std::int32_t> tree{pid};
  for (std::size_t i = 0; i < tree.size() && tree.size() < limit; ++i)
    for (const platform::ProcessRow& row : rows_)
      if (row.ppid == tree[i] && row.pid != pid && tree.size() < limit) tree.push_back(row.pid);
  return tree;
}

std::vector<platform::ProcessRow> FakeProcessReader::processes() {
  // Takes no lock here because tryProcesses() locks and counts; an unreadable table turns into an
  // empty list.
  return tryProcesses().value_or(std::vector<platform::ProcessRow>{});
}

std::optional<std::vector<platform::ProcessRow>> FakeProcessReader::tryProcesses() {
  std::lock_guard lock(mutex_);
  ++processCalls_;
  if (unreadable_) return std::nullopt;
  return rows_;
}

std::optional<std::vector<std::string>> FakeProcessReader::openFiles(std::int32_t pid) {
  std::lock_guard lock(mutex_);
  auto it = openFiles_.find(pid);
  if (it == openFiles_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FakeProcessReader::workingFolder(std::int32_t pid) {
  std::lock_guard lock(mutex_);
  auto it = folders_.find(pid);
  if (it == folders_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::vector<std::string>> FakeProcessReader::unixSocketPaths(std::int32_t pid) {
  std::lock_guard lock(mutex_);
  auto it = sockets_.find(pid);
  // Unlike open files, a missing entry means a successful read that found no sockets.
  if (it == sockets_.end()) return std::vector<std::string>{};
  return it->second;
}

std::optional<std::string> FakeProcessReader::userServiceUnit(std::int32_t pid) {
  std::lock_guard lock(mutex_);
  auto it = services_.find(pid);
  if (it == services_.end()) return std::nullopt;
  return it->second;
}

platform::ProcessRow FakeProcessReader::row(std::int32_t pid, std::string name,
                                            std::vector<std::string> argv) {
  platform::ProcessRow row;
  row.pid = pid;
  // Parent 1 keeps rows made here from being each other's children; a test that needs a tree sets
  // ppid itself.
  row.ppid = 1;
  row.uid = static_cast<std::uint32_t>(::geteuid());
  row.name = std::move(name);
  row.argv = std::move(argv);
  return row;
}

}  // namespace quillbay::test
