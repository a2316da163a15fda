/*
 * Adjusts a scanned folder tree for paths that left or came back, without scanning again. Both
 * entry points get the folders on the way from chainTo, change their bytes, and re-sort the whole
 * tree once at the end. Paths are matched as plain text, so they must be spelled as the scan
 * spelled them.
 */
#include "Quillbay/model/space_tree.h"

#include <algorithm>
#include <set>

namespace quillbay {
namespace {

// The slash check keeps siblings apart: "/a/bc" starts with "/a/b" but does not lie in it.
bool isWithin(const std::string& path, const std::string& folder) {
  return path == folder || (path.size() > folder.size() && path.starts_with(folder) &&
                            path[folder.size()] == '/');
}

// The nodes from the root down to `path` (or to its deepest folder the tree has).
std::vector<SpaceNode*> chainTo(SpaceNode& root, const std::string& path) {
  std::vector<SpaceNode*> chain;
  // The root itself gives an empty chain, so neither caller ever changes the tree for it.
  if (path == root.path || !isWithin(path, root.path)) return chain;
  chain.push_back(&root);
  while (chain.back()->path != path) {
    auto& children = chain.back()->children;
    auto next = std::find_if(children.begin(), children.end(),
                             [&](const SpaceNode& child) { return isWithin(path, child.path); });
    if (next == children.end()) break;
    chain.push_back(&*next);
  }
  return chain;
}

// The map lists a folder's children largest first.
void resort(SpaceNode& node) {
  std::stable_sort(node.children.begin(), node.children.end(),
                   [](const SpaceNode& a, const SpaceNode& b) { return a.bytes > b.bytes; });
  for (SpaceNode& child : node.children) resort(child);
}

}  // namespace

void removeFromTree(DeepScanResult& deep, const std::vector<TreeChange>& removed) {
  std::set<std::string> paths;
  for (const TreeChange& change : removed) paths.insert(change.path);
  // Looks up each parent in turn: for "/a/b/c" first "/a/b", then "/a".
  auto insideAnother = [&](const std::string& path) {
    for (auto slash = path.rfind('/'); slash != std::string::npos && slash > 0;
         slash = path.rfind('/', slash - 1)) {
      if (paths.contains(path.substr(0, slash))) return true;
    }
    return false;
  };
  std::set<std::string> done;
  bool changed = false;
  for (const TreeChange& change : removed) {
    if (insideAnother(change.path) || !done.insert(change.path).second) continue;
    auto chain = chainTo(deep.root, change.path);
    if (chain.empty()) continue;
    const bool hasNode = chain.back()->path == change.path;
    const std::int64_t bytes = hasNode ? chain.back()->bytes : change.bytes;
    if (hasNode) {
      // The node leaves the chain before the erase destroys it; its bytes were copied above. A
      // parent always remains, since the chain starts at the root and never ends there. With a
      // root of 100, a folder of 60 and a node of 20, the two end at 80 and 40.
      chain.pop_back();
      std::erase_if(chain.back()->children,
                    [&](const SpaceNode& child) { return child.path == change.path; });
    }
    for (SpaceNode* node : chain) node->bytes = std::max<std::int64_t>(node->bytes - bytes, 0);
    changed = true;
    std::erase_if(deep.largeFiles,
                  [&](const LargeFile& file) { return isWithin(file.path, change.path); });
  }
  if (changed) resort(deep.root);
}

void returnToTree(DeepScanResult& deep, const TreeChange& returned) {
  auto chain = chainTo(deep.root, returned.path);
  for (SpaceNode* node : chain) node->bytes += std::max<std::int64_t>(returned.bytes, 0);
  if (!chain.empty()) resort(deep.root);
}

}  // namespace quillbay
