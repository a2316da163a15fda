/*
 * Merges the figures of separately scanned units and of the top levels into one result. Unit
 * entries go into one map of path to bytes, unit totals are summed by parent folder, and those
 * sums then rise through split folders to top folders and the root. The tree and the snapshot are
 * cut from that map only once it is complete.
 */
#include "core/disk/deep_assembly.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "core/platform/path_text.h"
#include "core/platform/text.h"

namespace quillbay::DeepScanner {
namespace {

using Children = std::unordered_map<std::string, std::vector<std::string>>;

// The lookup with sizes.at cannot throw, because buildTree fills the child lists from the keys of
// the same map. A child below minBytes disappears with its subtree, while its bytes stay in the
// parent's figure.
SpaceNode nodeAt(const std::string& path, int depth,
                 const std::map<std::string, std::int64_t>& sizes, const Children& children,
                 int maxDepth, std::int64_t minBytes) {
  SpaceNode node;
  node.path = path;
  const auto size = sizes.find(path);
  node.bytes = size == sizes.end() ? 0 : size->second;
  if (depth >= maxDepth) return node;
  const auto kids = children.find(path);
  if (kids == children.end()) return node;
  for (const std::string& child : kids->second)
    if (sizes.at(child) >= minBytes)
      node.children.push_back(nodeAt(child, depth + 1, sizes, children, maxDepth, minBytes));
  std::sort(node.children.begin(), node.children.end(),
            [](const SpaceNode& a, const SpaceNode& b) { return a.bytes > b.bytes; });
  return node;
}

// Number of components below the root: 0 for the root itself.
std::size_t depthBelow(const std::string& path, const std::string& root) {
  // Dropping empty parts makes the slash after the root harmless: with root "/r", "/r/a/b" leaves
  // "/a/b", so depth 2.
  std::string_view rest = path;
  if (rest.substr(0, root.size()) == root) rest.remove_prefix(root.size());
  return platform::splitDroppingEmpty(rest, '/').size();
}

}  // namespace

SpaceNode buildTree(const std::string& root, const std::map<std::string, std::int64_t>& sizes,
                    int maxDepth, std::int64_t minBytes) {
  Children children;
  for (const auto& [path, bytes] : sizes)
    if (path != root) children[platform::parentOf(path)].push_back(path);
  return nodeAt(root, 0, sizes, children, maxDepth, minBytes);
}

DeepScanResult assemble(const std::string& root, const Options& options,
                        const std::optional<VolumeStatus>& volume, Date start, Date finished,
                        const TopLevels& topLevels, std::vector<UnitResult> units) {
  DeepScanResult result;
  std::map<std::string, std::int64_t> flat;
  std::vector<LargeFile> large = topLevels.large;
  std::int64_t files = topLevels.files;
  std::int64_t unreadable = 0;
  std::map<std::string, std::int64_t> childSums;
  std::set<FileID> counted = topLevels.linkedFiles;

  // Path order decides which unit keeps a file linked from several, so the result does not hang on
  // the order the units arrive in.
  std::sort(units.begin(), units.end(),
            [](const UnitResult& a, const UnitResult& b) { return a.unit.path < b.unit.path; });
  for (UnitResult& u : units) {
    const Partial& record = u.record;
    std::int64_t again = 0;  // bytes of linked files an earlier unit already counted
    // Inode numbers are unique only within a device, hence the pair. If units a and b both hold a
    // linked file of 40 bytes, a keeps it and b, with a total of 100, adds 60 to its parent's sum.
    for (const auto& [inode, bytes] : record.links)
      if (!counted.insert({u.unit.device, inode}).second) again += bytes;
    for (const auto& [path, bytes] : record.flat) flat.emplace(path, bytes);
    if (again >= 1) {
      const auto own = flat.find(u.unit.path);
      if (own != flat.end()) own->second = std::max<std::int64_t>(0, own->second - again);
    }
    large.insert(large.end(), record.large.begin(), record.large.end());
    files += record.files;
    unreadable += record.unreadable;
    childSums[platform::parentOf(u.unit.path)] += std::max<std::int64_t>(0, record.total - again);
  }

  std::map<std::string, std::int64_t> topBytes;
  for (const TopFolder& top : topLevels.tops) topBytes[top.path] += top.ownBytes;
  std::set<std::string> splitPaths;
  // With a top folder of 10 own bytes and a split in it of 5, whose units total 20 and 30, the
  // split becomes 55 and the top 65.
  for (const SplitFolder& split : topLevels.splits) {
    splitPaths.insert(split.path);
    const auto sum = childSums.find(split.path);
    const std::int64_t bytes = split.ownBytes + (sum == childSums.end() ? 0 : sum->second);
    flat[split.path] = bytes;
    const auto top = topBytes.find(split.top);
    if (top != topBytes.end()) top->second += bytes;
  }
  for (const auto& [folder, sum] : childSums) {
    // These sums already reached their top folder through the split; adding them again would count
    // them twice.
    if (splitPaths.count(folder)) continue;
    const auto top = topBytes.find(folder);
    if (top != topBytes.end()) top->second += sum;
  }
  std::int64_t rootBytes = topLevels.rootOwnBytes + topLevels.rootFilesBytes;
  for (const TopFolder& top : topLevels.tops) {
    const std::int64_t bytes = topBytes[top.path];
    flat[top.path] = bytes;
    rootBytes += bytes;
  }
  flat[root] = rootBytes;

  result.root = buildTree(root, flat, options.treeDepth, options.minNodeBytes);

  result.snapshot.date = finished;
  result.snapshot.root = root;
  result.snapshot.volume = volume;
  for (const auto& [path, bytes] : flat) {
    // A name that is not UTF-8 cannot be written to the snapshot's JSON; leaving it out
    // keeps the rest of the snapshot.
    if (bytes < options.minSnapshotBytes || !platform::isValidUtf8(path)) continue;
    // A negative limit is raised to 0 first, since the cast would turn it into a huge depth.
    if (depthBelow(path, root) <= static_cast<std::size_t>(std::max(options.snapshotDepth, 0)))
      result.snapshot.sizes[path] = bytes;
  }

  // Equal sizes keep their order, top levels first and then units by path, which settles who
  // survives the cut below.
  std::stable_sort(large.begin(), large.end(),
                   [](const LargeFile& a, const LargeFile& b) { return a.bytes > b.bytes; });
  if (large.size() > static_cast<std::size_t>(std::max(options.maxLargeFiles, 0)))
    large.resize(static_cast<std::size_t>(std::max(options.maxLargeFiles, 0)));
  result.largeFiles = std::move(large);
  result.unreadableFolders = unreadable;
  result.files = files;
  result.duration = std::chrono::duration<double>(finished - start).count();
  return result;
}

}  // namespace quillbay::DeepScanner
