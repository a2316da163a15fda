// The Debian package database as dpkg leaves it: which installed package lists a file
// (info/<package>.list) and the MD5 it recorded for it (info/<package>.md5sums). The database
// lives below a root folder ("/" normally, a fake tree in tests). The file lists are indexed
// once, on the first question; every const function is thread-safe.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace quillbay::platform {

class PackageDatabase {
 public:
  // `root` holds var/lib/dpkg/info. `systemOwner` is the user id that owns files installed by
  // packages (root; tests running unprivileged pass their own).
  explicit PackageDatabase(std::filesystem::path root = "/", uid_t systemOwner = 0);

  const std::filesystem::path& root() const { return root_; }

  // The installed package whose file list names `installedPath` ("/usr/bin/x", a path as the
  // system below root sees it), without dpkg's ":<architecture>" qualifier. Nothing when no
  // list names it or the database cannot be read.
  std::optional<std::string> owner(const std::string& installedPath) const;

  // The lower-case MD5 the package recorded for `installedPath`; nothing when its md5sums
  // file is missing or has no line for it (configuration files have none there).
  std::optional<std::string> recordedMd5(const std::string& installedPath) const;

  // The package that installed exactly the file at `file` (a real path, below root in tests;
  // symbolic links followed): a package lists it, the file's MD5 matches the recorded one,
  // it is a regular file owned by the system owner and writable by neither group nor others.
  // Nothing otherwise, including for a file that is missing or unreadable.
  std::optional<std::string> verifiedOwner(const std::filesystem::path& file) const;

 private:
  struct Entry {
    std::string package;  // as dpkg names the files, architecture included
  };
  void loadIndex() const;
  std::optional<std::string> installedPathOf(const std::string& realPath) const;

  std::filesystem::path root_;
  uid_t systemOwner_;
  mutable std::once_flag indexOnce_;
  mutable std::map<std::string, Entry, std::less<>> index_;  // written once under indexOnce_
};

}  // namespace quillbay::platform
