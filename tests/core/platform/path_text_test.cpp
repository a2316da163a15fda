/*
 * Checks path helpers that work on strings alone: none of the paths used here has to exist. They
 * split a path into last component and parent, join two parts, and shorten the /private forms of
 * temporary folders.
 */
#include "core/platform/path_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbay::platform {
namespace {

// Trailing slashes never count as a component; the root is its own last component and parent.
TEST(PathText, LastComponentAndParentIgnoreTrailingSlashes) {
  // A single relative name such as "a" has an empty parent, while "/a" has the root.
  struct Case {
    std::string path, last, parent;
  };
  const std::vector<Case> cases = {
      {"/a/b", "b", "/a"}, {"/a/b/", "b", "/a"},      {"/a/b//", "b", "/a"}, {"/a", "a", "/"},
      {"/", "/", "/"},     {"//", "/", "/"},          {"a", "a", ""},        {"a/b", "b", "a"},
      {"", "", ""},        {"/a/.git", ".git", "/a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lastComponent(c.path), c.last) << c.path;
    EXPECT_EQ(parentOf(c.path), c.parent) << c.path;
  }
  EXPECT_EQ(withoutTrailingSlashes("/a/b///"), "/a/b");
  EXPECT_EQ(withoutTrailingSlashes("/"), "/");
}

TEST(PathText, JoinedAddsOneSlash) {
  EXPECT_EQ(joined("/home/me", ".git"), "/home/me/.git");
  EXPECT_EQ(joined("/home/me/", ".git"), "/home/me/.git");
  EXPECT_EQ(joined("/", "etc"), "/etc");
  // An empty folder acts like the root, so the result is absolute.
  EXPECT_EQ(joined("", "etc"), "/etc");
  EXPECT_EQ(joined("/a", "b/c"), "/a/b/c");
}

TEST(PathText, PrivateFormsOfTheTemporaryFoldersAreWrittenShort) {
  struct Case {
    std::string path, expected;
  };
  // The match is on text, not on whole components: "/private/tmpfoo" is shortened too, and so is a
  // match in the middle of a path. "/private/etc" stays as it is.
  for (const Case& c : std::vector<Case>{
           {"/private/var/folders/ab/T/x", "/var/folders/ab/T/x"},
           {"/private/tmp/claude-501/task", "/tmp/claude-501/task"},
           {"/private/tmp", "/tmp"},
           {"/private/tmpfoo", "/tmpfoo"},
           {"/private/etc/hosts", "/private/etc/hosts"},
           {"/home/u/private/tmp/x", "/home/u/tmp/x"},
           {"", ""},
       }) {
    EXPECT_EQ(withoutPrivatePrefixes(c.path), c.expected) << c.path;
  }
}

}  // namespace
}  // namespace quillbay::platform
