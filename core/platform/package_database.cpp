/*
 * Answers which package installed a file by way of dpkg's own text files. The first call of owner
 * or recordedMd5 builds a map from listed path to package under a once flag, and later calls only
 * read it; the md5sums files are read anew for each question. verifiedOwner joins the two: it
 * opens the file, checks its metadata, tries several spellings of its path against the map and
 * compares digests.
 */
#include "core/platform/package_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/atomic_file.h"
#include "core/platform/folder_listing.h"
#include "core/platform/md5.h"
#include "core/platform/paths.h"
#include "core/platform/unique_fd.h"

namespace quillbay::platform {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kListSuffix = ".list";

// "libc6:amd64" becomes "libc6"; a name without a colon stays whole, since find then gives npos.
std::string withoutArchitecture(const std::string& package) {
  return package.substr(0, package.find(':'));
}

}  // namespace

PackageDatabase::PackageDatabase(fs::path root, uid_t systemOwner)
    : root_(std::move(root)), systemOwner_(systemOwner) {}

// Runs only through call_once; index_ must not be read before that call has returned.
void PackageDatabase::loadIndex() const {
  const fs::path info = root_ / "var/lib/dpkg/info";
  // Sorted, so that a path two packages list (a shared folder) always has the same owner.
  for (const std::string& name : sortedListNames(info)) {
    if (name.size() <= kListSuffix.size() || !name.ends_with(kListSuffix)) continue;
    const std::optional<std::string> text = readFile(info / name, nullptr, kLargeForeignFileCap);
    // An unreadable list is passed over, so one bad file does not cost the rest of the index.
    if (!text) continue;
    const std::string package = name.substr(0, name.size() - kListSuffix.size());
    std::string_view rest = *text;
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      // try_emplace keeps the first entry, so the package whose list sorts first owns a path that
      // several name.
      if (!line.empty() && line.front() == '/')
        index_.try_emplace(std::string(line), Entry{package});
    }
  }
}

std::optional<std::string> PackageDatabase::owner(const std::string& installedPath) const {
  std::call_once(indexOnce_, [this] { loadIndex(); });
  auto found = index_.find(installedPath);
  if (found == index_.end()) return std::nullopt;
  return withoutArchitecture(found->second.package);
}

std::optional<std::string> PackageDatabase::recordedMd5(const std::string& installedPath) const {
  std::call_once(indexOnce_, [this] { loadIndex(); });
  auto found = index_.find(installedPath);
  // A path needs a character after its slash, as the slash is cut off for the comparison below.
  if (found == index_.end() || installedPath.size() < 2) return std::nullopt;
  // The file name needs the package as indexed, architecture included, which is why this asks the
  // index and not owner().
  const std::optional<std::string> sums =
      readFile(root_ / "var/lib/dpkg/info" / (found->second.package + ".md5sums"), nullptr,
               kLargeForeignFileCap);
  if (!sums) return std::nullopt;
  // Lines are "<32 hex digits>  <path without its leading slash>".
  const std::string_view wanted = std::string_view(installedPath).substr(1);
  std::string_view rest = *sums;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // 32 digits and two spaces make 34 characters, so the path starts at offset 34 and must be
    // non-empty.
    if (line.size() > 34 && line.substr(32, 2) == "  " && line.substr(34) == wanted) {
      return std::string(line.substr(0, 32));
    }
  }
  return std::nullopt;
}

// Turns a real path into the one dpkg would list: with root "/tmp/fake", "/tmp/fake/usr/bin/x"
// gives "/usr/bin/x". The slash test keeps out a sibling such as "/tmp/fakery/x", and the root
// folder itself gives nothing.
std::optional<std::string> PackageDatabase::installedPathOf(const std::string& realPath) const {
  const std::string rootText = normalized(root_).string();
  if (rootText == "/") return realPath;
  if (realPath.size() > rootText.size() && realPath.starts_with(rootText) &&
      realPath[rootText.size()] == '/') {
    return realPath.substr(rootText.size());
  }
  return std::nullopt;
}

std::optional<std::string> PackageDatabase::verifiedOwner(const fs::path& file) const {
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer. The checks and the hash
  // below all use this descriptor, so they concern the same file even if the path is replaced
  // meanwhile.
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return std::nullopt;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (status.st_uid != systemOwner_ || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return std::nullopt;
  }

  // The package may list the path as written, its resolved form, or (on a merged /usr) the
  // resolved form without "/usr".
  std::vector<std::string> candidates;
  auto addCandidate = [&](const std::string& realPath) {
    if (auto installed = installedPathOf(realPath)) candidates.push_back(*installed);
  };
  addCandidate(normalized(file).string());
  if (auto resolved = resolvedPath(file.string())) {
    addCandidate(*resolved);
    if (auto installed = installedPathOf(*resolved); installed && installed->starts_with("/usr/")) {
      // Dropping four characters turns "/usr/bin/x" into "/bin/x", the form a package lists if it
      // still ships files in "/bin".
      candidates.push_back(installed->substr(4));
    }
  }

  std::optional<std::string> actual;  // hashed once, on the first recorded sum
  for (const std::string& candidate : candidates) {
    const std::optional<std::string> package = owner(candidate);
    const std::optional<std::string> recorded = package ? recordedMd5(candidate) : std::nullopt;
    if (!recorded) continue;
    // Hashing reads the descriptor to its end, so a second pass would digest no bytes; the first
    // result must be kept for later candidates.
    if (!actual) {
      actual = md5HexOfDescriptor(fd.get());
      if (!actual) return std::nullopt;
    }
    // A mismatch does not end the search, because another spelling may belong to a package whose
    // sum does match.
    if (*actual == *recorded) return package;
  }
  return std::nullopt;
}

}  // namespace quillbay::platform
