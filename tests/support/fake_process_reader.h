// A fake process reader for tests: serves rows, open files, working folders, socket paths and
// service units that the test sets, and counts how often the process table was read.
// Thread-safe; install it with platform::ScopedSeam<platform::ProcessReader>.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/proc.h"

namespace quillbay::test {

class FakeProcessReader : public platform::ProcessReader {
 public:
  void setRows(std::vector<platform::ProcessRow> rows);
  void addRow(platform::ProcessRow row);
  // Open files of one pid; a pid without an entry answers nothing (unreadable or gone).
  void setOpenFiles(std::int32_t pid, std::vector<std::string> paths);
  void setWorkingFolder(std::int32_t pid, std::string folder);
  // Unix-socket paths of one pid; a pid without an entry answers an empty list.
  void setSocketPaths(std::int32_t pid, std::vector<std::string> paths);
  // The unit of the user's service manager that runs one pid as a service.
  void setServiceUnit(std::int32_t pid, std::string unit);
  // Makes the table unreadable (processes() empty, tryProcesses() nothing) or readable again.
  void setUnreadable(bool unreadable);
  // Whether tryDescendants() answers from the rows, as a kernel that lists children does;
  // by default it answers nothing, so callers read the table.
  void setListsChildren(bool lists);

  // How many times the table was read (processes() or tryProcesses()).
  int processCalls() const;
  // How many times the ids and parents of the whole table were asked for (tryParents()).
  int parentCalls() const;

  std::vector<platform::ProcessRow> processes() override;
  std::optional<std::vector<platform::ProcessRow>> tryProcesses() override;
  std::optional<std::vector<platform::ProcessParent>> tryParents() override;
  std::optional<std::vector<std::int32_t>> tryDescendants(std::int32_t pid,
                                                          std::size_t limit) override;
  std::optional<std::vector<std::string>> openFiles(std::int32_t pid) override;
  std::optional<std::string> workingFolder(std::int32_t pid) override;
  std::optional<std::vector<std::string>> unixSocketPaths(std::int32_t pid) override;
  std::optional<std::string> userServiceUnit(std::int32_t pid) override;

  // A row with the given pid, name and argv and otherwise plain values (uid = current euid).
  static platform::ProcessRow row(std::int32_t pid, std::string name,
                                  std::vector<std::string> argv = {});

 private:
  mutable std::mutex mutex_;
  std::vector<platform::ProcessRow> rows_;                      // guarded by mutex_
  std::map<std::int32_t, std::vector<std::string>> openFiles_;  // guarded by mutex_
  std::map<std::int32_t, std::string> folders_;                 // guarded by mutex_
  std::map<std::int32_t, std::vector<std::string>> sockets_;    // guarded by mutex_
  std::map<std::int32_t, std::string> services_;                // guarded by mutex_
  int processCalls_ = 0;                                        // guarded by mutex_
  int parentCalls_ = 0;                                         // guarded by mutex_
  bool unreadable_ = false;                                     // guarded by mutex_
  bool listsChildren_ = false;                                  // guarded by mutex_
};

}  // namespace quillbay::test
