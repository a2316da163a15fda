// The measured tree after removals and put backs: folders on the way shrink or grow by what
// moved, removed nodes and their large files leave, nothing counts twice.
#include "Quillbay/model/space_tree.h"

#include <gtest/gtest.h>

#include "tests/app/support/space_nodes.h"

namespace quillbay {
namespace {

using test::folder;

// Each parent is the sum of its children: 400 + 200 = 600 and 600 + 300 + 100 = 1000. The expected
// trees below list siblings largest first.
SpaceNode measuredHome() {
  return folder("/h", 1000,
                {folder("/h/.cache", 600, {folder("/h/.cache/pip", 400), folder("/h/.cache/go", 200)}),
                 folder("/h/Videos", 300), folder("/h/notes", 100)});
}

// A node the tree holds leaves with its own size, not the reported one: pip goes as 400 though 350
// was given, so .cache falls to 200 and /h to 600. In the nested case .cache takes its 600,
// go/build inside it adds nothing, and .cache-old, a sibling the tree does not list, takes 10
// more: 1000 − 600 − 10 = 390. Removing the root itself changes nothing.
TEST(SpaceTree, RemovalsShrinkEveryFolderOnTheWayOnce) {
  struct Case {
    const char* behaviour;
    std::vector<TreeChange> removed;
    SpaceNode after;
  } cases[] = {
      {"a folder the tree holds, by its measured size",
       {{"/h/.cache/pip", 350}},
       folder("/h", 600,
              {folder("/h/Videos", 300), folder("/h/.cache", 200, {folder("/h/.cache/go", 200)}),
               folder("/h/notes", 100)})},
      {"files inside a folder the tree does not open",
       {{"/h/Videos/a.mkv", 120}, {"/h/Videos/b.mkv", 80}},
       folder("/h", 800,
              {folder("/h/.cache", 600, {folder("/h/.cache/pip", 400), folder("/h/.cache/go", 200)}),
               folder("/h/Videos", 100), folder("/h/notes", 100)})},
      {"a path inside another removed one counts once",
       {{"/h/.cache/go/build", 50}, {"/h/.cache", 600}, {"/h/.cache-old", 10}},
       folder("/h", 390, {folder("/h/Videos", 300), folder("/h/notes", 100)})},
      {"outside the tree, nothing",
       {{"/tmp/x", 500}, {"/h", 1000}},
       measuredHome()},
      {"never below nothing",
       {{"/h/notes/huge", 5000}},
       folder("/h", 0,
              {folder("/h/.cache", 600, {folder("/h/.cache/pip", 400), folder("/h/.cache/go", 200)}),
               folder("/h/Videos", 300), folder("/h/notes", 0)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    DeepScanResult deep;
    // removeFromTree edits the result in place, so each case needs a fresh tree.
    deep.root = measuredHome();
    removeFromTree(deep, c.removed);
    EXPECT_EQ(deep.root, c.after);
  }
}

TEST(SpaceTree, RemovedLargeFilesLeaveTheList) {
  DeepScanResult deep;
  deep.root = measuredHome();
  // Videos2 only shares its first letters with the removed folder. A match has to end at a whole
  // path component, or this file would leave too.
  deep.largeFiles = {{"/h/Videos/a.mkv", 120, {}, false}, {"/h/Videos2/b.mkv", 80, {}, false}};
  removeFromTree(deep, {{"/h/Videos", 300}});
  ASSERT_EQ(deep.largeFiles.size(), 1u);
  EXPECT_EQ(deep.largeFiles[0].path, "/h/Videos2/b.mkv");
}

TEST(SpaceTree, APutBackGrowsTheFoldersOnItsWay) {
  DeepScanResult deep;
  deep.root = measuredHome();
  // Notes grows from 100 to 350 and so moves ahead of Videos at 300; the root goes from 1000 to
  // 1250.
  returnToTree(deep, {"/h/notes/plan.txt", 250});
  EXPECT_EQ(deep.root,
            folder("/h", 1250,
                   {folder("/h/.cache", 600,
                           {folder("/h/.cache/pip", 400), folder("/h/.cache/go", 200)}),
                    folder("/h/notes", 350), folder("/h/Videos", 300)}));
  returnToTree(deep, {"/elsewhere/x", 5});
  EXPECT_EQ(deep.root.bytes, 1250);
}

}  // namespace
}  // namespace quillbay
