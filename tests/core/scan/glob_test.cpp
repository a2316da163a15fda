/*
 * Exercises Glob from pattern text to paths on disk. expandPlaceholders() fills in a leading ~/
 * and the {T} and {X} markers, expandBraces() spells out alternatives, and expand() returns the
 * existing paths for each alternative in turn. matches() compares a single name with a pattern and
 * knows neither brace lists nor the special role of a leading dot that expand() keeps. The
 * expand() tests build their files in the TempHome of the GlobExpand fixture, while the temporary
 * folder test changes TMPDIR between calls.
 */
#include "core/scan/glob.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;
using Paths = std::vector<std::string>;

TEST(GlobPlaceholders, HomeOnlyAtTheVeryStart) {
  // Only a "~/" at position 0 is replaced: "~/a/~/b" changes its first tilde and keeps the second.
  // A bare "~" and the "~ann" form stay as written.
  const std::pair<const char*, const char*> cases[] = {
      {"~/Library/Caches", "/Users/ann/Library/Caches"},
      {"~/", "/Users/ann/"},
      {"~", "~"},
      {"~ann/x", "~ann/x"},
      {"/tmp/~/x", "/tmp/~/x"},
      {"a~/b", "a~/b"},
      {"~/a/~/b", "/Users/ann/a/~/b"},
  };
  for (const auto& [text, expanded] : cases)
    EXPECT_EQ(Glob::expandPlaceholders(text, "/Users/ann", "/X"), expanded) << text;
}

TEST(GlobPlaceholders, TemporaryFolderAndItsXSibling) {
  test::TempHome env;
  test::ScopedEnv tmp("TMPDIR", "/var/folders/ab/cd/T/");
  // The trailing slash of TMPDIR is ignored when the last component is swapped, so ".../cd/T/"
  // gives ".../cd/X" and not ".../cd/T/X".
  EXPECT_EQ(Glob::defaultPerUserX(), "/var/folders/ab/cd/X");
  const std::string x = Glob::defaultPerUserX();
  EXPECT_EQ(Glob::expandPlaceholders("{T}/claude-*", "/Users/ann", x),
            "/var/folders/ab/cd/T/claude-*");
  EXPECT_EQ(Glob::expandPlaceholders("{X}/com.google.Chrome.code_sign_clone/*", "/Users/ann", x),
            "/var/folders/ab/cd/X/com.google.Chrome.code_sign_clone/*");
  // Both markers are replaced wherever they occur and as often as they occur, with no separator
  // added between neighbours.
  EXPECT_EQ(Glob::expandPlaceholders("{X}:{X} {T}{T}", "/h", "/px"),
            "/px:/px /var/folders/ab/cd/T/var/folders/ab/cd/T");
  // The markers are case-sensitive, so lower-case ones are left for later steps to read as braces.
  EXPECT_EQ(Glob::expandPlaceholders("~/{x}/{t}", "/h", "/px"), "/h/{x}/{t}");

  // The temporary folder is asked for on every call.
  test::ScopedEnv other("TMPDIR", "/var//tmp/./");
  // The value is tidied before use: the doubled slash, the "." component and the trailing slash
  // all vanish, so "/var//tmp/./" becomes "/var/tmp".
  EXPECT_EQ(Glob::expandPlaceholders("{T}/a", "/h", "/px"), "/var/tmp/a");
  EXPECT_EQ(Glob::defaultPerUserX(), "/var/X");
  test::ScopedEnv top("TMPDIR", "/tmp");
  // With "/tmp" the parent is the root, and the result must be "/X" with a single slash.
  EXPECT_EQ(Glob::defaultPerUserX(), "/X");
}

class GlobExpand : public ::testing::Test {
 protected:
  std::string at(const std::string& relative) const {
    return env_.home().string() + "/" + relative;
  }
  void touch(const std::string& relative) { env_.file(relative); }

  test::TempHome env_;
};

TEST_F(GlobExpand, BraceListReturnsOnlyExistingAlternatives) {
  env_.folder("Library/Logs/Claude");
  env_.folder("Library/Logs/Trae");
  const std::string pattern =
      Glob::expandPlaceholders("~/Library/Logs/{Claude,Cursor,Trae}", env_.home().string(), "/X");
  // Cursor was never created, so its alternative drops out even though the pattern has no
  // wildcard: existence is tested for plain paths too.
  EXPECT_EQ(Glob::expand(pattern), (Paths{at("Library/Logs/Claude"), at("Library/Logs/Trae")}));
}

TEST_F(GlobExpand, WildcardsSkipHiddenEntriesUnlessTheDotIsSpelled) {
  touch("a/.hidden");
  touch("a/visible");
  touch("a/.org.example.cache");
  EXPECT_EQ(Glob::expand(at("a/*")), (Paths{at("a/visible")}));
  EXPECT_EQ(Glob::expand(at("a/.h*")), (Paths{at("a/.hidden")}));
  EXPECT_EQ(Glob::expand(at("a/.org.*")), (Paths{at("a/.org.example.cache")}));
  // A "?" does not stand for the leading dot either, although it would fit ".hidden" by length.
  EXPECT_EQ(Glob::expand(at("a/?hidden")), Paths{});
}

TEST_F(GlobExpand, EachAlternativeInTurnSortedByBytesWithRepeats) {
  for (const char* name : {"b/2", "b/1", "a/_", "a/B", "a/a"}) touch(name);
  // The b results come first because b is the first alternative; sorting happens only inside each
  // one. By byte value "B" (0x42) precedes "_" (0x5F), which precedes "a" (0x61).
  EXPECT_EQ(Glob::expand(at("{b,a}/*")),
            (Paths{at("b/1"), at("b/2"), at("a/B"), at("a/_"), at("a/a")}));
  EXPECT_EQ(Glob::expand(at("{a,a}/B")), (Paths{at("a/B"), at("a/B")}));
  // A bracket set is one pattern and not a list of alternatives, so the whole result is sorted and
  // a/B comes before b/1.
  EXPECT_EQ(Glob::expand(at("[ab]/[1B]")), (Paths{at("a/B"), at("b/1")}));
}

TEST_F(GlobExpand, NestedEscapedAndUnmatchedBraces) {
  for (const char* name : {"x/a", "x/b1", "x/b2", "x/{a,b}", "x/{a", "x/c,d", "x/,a"}) touch(name);
  EXPECT_EQ(Glob::expand(at("x/{a,b{1,2}}")), (Paths{at("x/a"), at("x/b1"), at("x/b2")}));
  // A list with a single item still loses its braces, leaving x/b1.
  EXPECT_EQ(Glob::expand(at("x/{b}1")), (Paths{at("x/b1")}));
  EXPECT_EQ(Glob::expand(at("x/\\{a,b\\}")), (Paths{at("x/{a,b}")}));
  // Without a closing brace the "{" is an ordinary character and matches the file of that name.
  EXPECT_EQ(Glob::expand(at("x/{a")), (Paths{at("x/{a")}));
  // The escaped comma does not split the list, so the alternatives are "c,d" and the absent "z".
  EXPECT_EQ(Glob::expand(at("x/{c\\,d,z}")), (Paths{at("x/c,d")}));
  EXPECT_EQ(Glob::expand(at("x/{[,]a,q}")), (Paths{at("x/,a")}));  // comma in a bracket set
}

TEST_F(GlobExpand, LiteralPathsAndFoldersAsSpelled) {
  touch("lit/file.txt");
  EXPECT_EQ(Glob::expand(at("lit/file.txt")), (Paths{at("lit/file.txt")}));
  EXPECT_EQ(Glob::expand(at("lit")), (Paths{at("lit")}));
  EXPECT_EQ(Glob::expand(at("li*")), (Paths{at("lit")}));  // no "/" added to folders
  EXPECT_EQ(Glob::expand(at("lit/none.txt")), Paths{});
}

TEST_F(GlobExpand, NothingForMissingFoldersAndBadPatterns) {
  EXPECT_EQ(Glob::expand(at("missing/*")), Paths{});
  EXPECT_EQ(Glob::expand(at("missing/{a,b}/*.log")), Paths{});
  EXPECT_EQ(Glob::expand(""), Paths{});
  touch("n/file");
  // If the pattern were cut at the NUL byte it would name n/file, which exists, and the result
  // would not be empty.
  EXPECT_EQ(Glob::expand(at("n/file") + "\0/../*"s), Paths{});
}

TEST_F(GlobExpand, SymbolicLinksMatchByNameAndAreLookedThrough) {
  touch("target/inside.log");
  env_.folder("links");
  fs::create_symlink(env_.home() / "target", env_.home() / "links/to-target");
  fs::create_symlink(env_.home() / "gone", env_.home() / "links/dangling");
  // A wildcard lists a link by its own name, so the dangling one is returned although its target
  // does not exist.
  EXPECT_EQ(Glob::expand(at("links/*")), (Paths{at("links/dangling"), at("links/to-target")}));
  EXPECT_EQ(Glob::expand(at("links/dangling")), (Paths{at("links/dangling")}));
  // The search goes through to-target into the real folder but reports the path as spelled through
  // the link; dangling has nothing below it and adds no result.
  EXPECT_EQ(Glob::expand(at("links/*/*.log")), (Paths{at("links/to-target/inside.log")}));
}

TEST_F(GlobExpand, UnreadableFoldersArePassedOver) {
  touch("u/open/f");
  touch("u/shut/f");
  fs::permissions(env_.home() / "u/shut", fs::perms::none);
  // Checks both ways of meeting the closed folder: as one of several wildcard matches, where
  // u/open/f must still be found, and as the folder to be listed itself.
  const auto unreadableSkipped = [&] {
    return Glob::expand(at("u/*/f")) == Paths{at("u/open/f")} &&
           Glob::expand(at("u/shut/*")).empty();
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(unreadableSkipped());
  } else {
    // Root reads every folder: search as "nobody" in a child process instead.
    fs::permissions(env_.root(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The order matters: setuid comes last because after it the process may no longer change its
      // groups.
      const bool dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
      // The outcome travels in the exit status, since a failed expectation in the child would not
      // be counted by the parent. _exit() skips the destructors and exit handlers the child
      // inherited from the test.
      _exit(!dropped ? 2 : unreadableSkipped() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not drop privileges, 1: wrong result";
  }
  // Gives the owner access again so that the folder's contents can be deleted.
  fs::permissions(env_.home() / "u/shut", fs::perms::owner_all);
}

TEST(GlobBraces, SpellsOutEachAlternativeInOrder) {
  using Patterns = std::vector<std::string>;
  // The leftmost list changes slowest: b is combined with d and e before c is.
  EXPECT_EQ(Glob::expandBraces("a{b,c}{d,e}"), (Patterns{"abd", "abe", "acd", "ace"}));
  EXPECT_EQ(Glob::expandBraces("{Codex,cursor-updater}"), (Patterns{"Codex", "cursor-updater"}));
  EXPECT_EQ(Glob::expandBraces("x/{a,{b,c}}/y"), (Patterns{"x/a/y", "x/b/y", "x/c/y"}));
  EXPECT_EQ(Glob::expandBraces("go-build"), Patterns{"go-build"});
  EXPECT_EQ(Glob::expandBraces("a{b"), Patterns{"a{b"});
  // A "{" inside a bracket set does not open a list, so the pattern comes back whole.
  EXPECT_EQ(Glob::expandBraces("[{,]x"), Patterns{"[{,]x"});
  EXPECT_EQ(Glob::expandBraces("\\{a,b}"), Patterns{"\\{a,b}"});
}

TEST(GlobMatches, ShellStyleNameTest) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"com.apple.Safari", "com.apple.*", true},
      {"Homebrew", "homebrew", false},
      {"Homebrew", "Homebrew", true},
      {".hidden", "*", true},  // a leading "." is nothing special
      {"a/b", "a*b", true},    // nor is "/"
      {"cache.log", "*.lo?", true},
      {"cache.log", "*.l?", false},
      {"build7", "build[0-9]", true},
      {"builda", "build[!a]", false},
      {"star*", "star\\*", true},  // a backslash escapes the next character
      {"starx", "star\\*", false},
      {"", "*", true},
      {"x", "", false},
      {"{a,b}", "{a,b}", true},  // no brace lists in the name test
      {"a", "{a,b}", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Glob::matches(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  // Names and patterns are compared at full length. Cut at the NUL, the name would be "ab" here
  // and the pattern "ab" in the next check, and both would match.
  EXPECT_FALSE(Glob::matches("ab\0c"s, "ab"));
  EXPECT_FALSE(Glob::matches("ab", "ab\0*"s));
}

}  // namespace
}  // namespace quillbay
