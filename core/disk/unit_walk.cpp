/*
 * Walks one folder tree and gathers its allocated size, folder sizes, large files, hard links and
 * unreadable count into a Partial. walk builds a UnitWalker, TreeWalk::walk feeds entries to its
 * visit method, and take hands over the record at the end. Sizes rise from the bottom: sizes_
 * holds one running sum per level, files add to the level above them, and a folder adds its sum to
 * its parent when the walk leaves it. The shared counter and the progress callback get their
 * figures in batches while the walk runs.
 */
#include "core/disk/unit_walk.h"

#include <sys/stat.h>

#include <chrono>
#include <unordered_set>
#include <vector>

#include "core/platform/path_text.h"
#include "core/platform/text.h"
#include "core/platform/tree_walk.h"

namespace quillbay::DeepScanner {
namespace {

// The name of the top folder holding the unit, else the unit's own name.
std::string progressText(const std::string& unitPath, const std::string& root) {
  std::string_view rest;
  if (unitPath.size() > root.size() + 1 && unitPath.compare(0, root.size(), root) == 0)
    rest = std::string_view(unitPath).substr(root.size() + 1);
  const std::string_view first = rest.substr(0, rest.find('/'));
  if (!first.empty()) return std::string(first);
  return std::string(platform::lastComponent(unitPath));
}

class UnitWalker final : public TreeWalk::Visitor {
 public:
  UnitWalker(const std::string& unitPath, const std::string& root, int treeDepth,
             std::int64_t sizeFloor, std::int64_t largeFileThreshold, FileCounter& counter,
             const std::unordered_set<std::string>& skipSet, int unitLevel,
             const DeepProgress& progress, const IsCancelled& isCancelled)
      : root_(root),
        treeDepth_(treeDepth),
        sizeFloor_(sizeFloor),
        threshold_(largeFileThreshold),
        counter_(counter),
        skipSet_(skipSet),
        unitLevel_(unitLevel),
        progress_(progress),
        isCancelled_(isCancelled),
        text_(progressText(unitPath, root)) {}

  Partial take() { return std::move(record_); }

  TreeWalk::Action visit(const TreeWalk::Entry& e) override {
    const auto level = static_cast<std::size_t>(e.level);
    switch (e.kind) {
      case FTS_D:
        // A folder starts with its own blocks, and setting rather than adding clears what an
        // earlier folder at this level may have left.
        sizeAt(level) = allocatedOf(e.status);
        if (!skipSet_.empty() && skipSet_.count(std::string(e.folderPath)) != 0) {
          record_.unreadable += 1;
          return TreeWalk::Action::skip;
        }
        return TreeWalk::Action::next;
      case FTS_DNR:
      case FTS_ERR:
        record_.unreadable += 1;
        if (level > 0) sizeAt(level - 1) += allocatedOf(e.status);
        return TreeWalk::Action::next;
      case FTS_DP: {
        // Children are finished before this visit, so the sum is final. A folder with 4096 bytes
        // of its own, a file of 8192 and a subfolder of 4096 ends at 16384 and passes that up.
        const std::int64_t bytes = sizeAt(level);
        // With unitLevel_ 1 and treeDepth_ 3, folders at walk levels 0 to 2 can be recorded;
        // deeper ones still add to their parents' sums.
        if (unitLevel_ + e.level <= treeDepth_ && bytes >= sizeFloor_)
          record_.flat[std::string(e.folderPath)] = bytes;
        if (level == 0) {
          record_.total = bytes;
        } else {
          sizeAt(level - 1) += bytes;
        }
        sizeAt(level) = 0;
        return TreeWalk::Action::next;
      }
      case FTS_NS:
      case FTS_DC:  // a bind mount back to a folder above: du counts it nowhere either
        return TreeWalk::Action::next;
      case TreeWalk::kListingCut:
        // fts would not notice; the folder's missing entries still make it unreadable.
        record_.unreadable += 1;
        return TreeWalk::Action::next;
      default:
        return countFile(e, level);
    }
  }

 private:
  // Grows the vector on demand, so a returned reference is valid only until a call for a deeper
  // level.
  std::int64_t& sizeAt(std::size_t level) {
    if (sizes_.size() <= level) sizes_.resize(level + 1, 0);
    return sizes_[level];
  }

  TreeWalk::Action countFile(const TreeWalk::Entry& e, std::size_t level) {
    record_.files += 1;
    // Cancellation and progress are handled once per kReportEvery files, which keeps the callbacks
    // rare. The current file's bytes are added further down, so they go into the next batch.
    if (record_.files % kReportEvery == 0) {
      if (isCancelled_ && isCancelled_()) return TreeWalk::Action::stop;
      const auto [n, b] = counter_.add(kReportEvery, unreported_);
      if (progress_) progress_(n, b, text_);
      unreported_ = 0;
    }
    if (!e.status) return TreeWalk::Action::next;
    const struct stat& s = *e.status;
    const std::int64_t bytes = allocatedOf(&s);
    if (s.st_nlink >= 2) {
      const auto inode = static_cast<std::uint64_t>(s.st_ino);
      // A file with several names adds its bytes once per walk: three names for one 8192-byte file
      // raise files by 3 but the sums by 8192, and it can enter the large list only once.
      if (!seen_.insert(inode).second) return TreeWalk::Action::next;
      record_.links[inode] = bytes;
    }
    unreported_ += bytes;
    if (level > 0) sizeAt(level - 1) += bytes;
    if (bytes >= threshold_) {
      LargeFile file;
      file.path = e.fullPath();
      file.bytes = bytes;
      file.modified = Date(std::chrono::seconds(s.st_mtim.tv_sec));
      file.isAppManaged = isAppManagedBelow(file.path, root_);
      record_.large.push_back(std::move(file));
    }
    return TreeWalk::Action::next;
  }

  const std::string& root_;
  const int treeDepth_;
  const std::int64_t sizeFloor_;
  const std::int64_t threshold_;
  FileCounter& counter_;
  const std::unordered_set<std::string>& skipSet_;
  const int unitLevel_;
  const DeepProgress& progress_;
  const IsCancelled& isCancelled_;
  const std::string text_;
  std::vector<std::int64_t> sizes_;  // running size per walk level
  std::unordered_set<std::uint64_t> seen_;
  std::int64_t unreported_ = 0;  // bytes met since the last report
  Partial record_;
};

}  // namespace

std::vector<TreeWalk::FolderKey> foldersAbove(const std::string& unitPath,
                                              const std::string& root) {
  std::vector<TreeWalk::FolderKey> keys;
  if (!unitPath.starts_with(root)) return keys;
  std::string folder = root;
  // Raw lstat: the same keys the tree walker reads, a folder never taken through a link.
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) return keys;
  keys.push_back({st.st_dev, st.st_ino});
  const std::vector<std::string_view> parts =
      platform::splitDroppingEmpty(std::string_view(unitPath).substr(root.size()), '/');
  // The last part is the unit itself, so it is left out: root /a and unit /a/b/c give keys for /a
  // and /a/b.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder += parts[i];
    if (::lstat(folder.c_str(), &st) != 0) break;
    keys.push_back({st.st_dev, st.st_ino});
  }
  return keys;
}

bool isAppManagedBelow(std::string_view path, std::string_view root) {
  const std::string library = std::string(root) + "/Library/";
  if (path.substr(0, library.size()) == library) return true;
  const std::string_view rest =
      path.substr(0, root.size()) == root ? path.substr(root.size()) : path;
  const std::vector<std::string_view> parts = platform::splitDroppingEmpty(rest, '/');
  // The last part is not tested, so a hidden file directly under the root, such as .zshrc, is not
  // app-managed, while .cache/x is. Dropping empty parts keeps front() valid.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i)
    if (parts[i].front() == '.') return true;
  return false;
}

Partial walk(const std::string& unitPath, const std::string& root, int treeDepth,
             std::int64_t sizeFloor, std::int64_t largeFileThreshold, FileCounter& counter,
             const std::unordered_set<std::string>& skipSet, int unitLevel,
             const DeepProgress& progress, const IsCancelled& isCancelled) {
  UnitWalker walker(unitPath, root, treeDepth, sizeFloor, largeFileThreshold, counter, skipSet,
                    unitLevel, progress, isCancelled);
  TreeWalk::walk(unitPath.c_str(), walker, foldersAbove(unitPath, root));
  // After an early stop the record holds what was gathered until then; its total is set only when
  // the walk leaves level 0.
  return walker.take();
}

}  // namespace quillbay::DeepScanner
