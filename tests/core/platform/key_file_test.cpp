/*
 * Exercises key-file parsing under desktop, systemd and git syntax, first from strings and then
 * from disk. Parsing yields a flat list of group, key and value entries, compared whole, so a
 * lost, extra or reordered entry fails. The syntaxes differ in comment marks, continued lines and
 * keys without a value. Desktop escapes survive parsing and are undone by a separate call.
 */
#include "core/platform/key_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {

using Entries = std::vector<KeyFileEntry>;

TEST(KeyFile, ReadsGroupsKeysAndValuesAsWritten) {
  struct Case {
    std::string name;
    std::string text;
    Entries entries;
  };
  // A header without its closing bracket hides what follows until the next good header: k=2 under
  // "[B" must not land in group A, where it would pass for a second value of k.
  const std::vector<Case> cases = {
      {"groups",
       "[Desktop Entry]\nName=Editor\n[Desktop Action new]\nName=New\n",
       {{"Desktop Entry", "Name", "Editor"}, {"Desktop Action new", "Name", "New"}}},
      {"repeated keys stay in order", "[A]\nk=1\nk=2\n", {{"A", "k", "1"}, {"A", "k", "2"}}},
      {"comments and blank lines", "# top\n\n[A]\n  # inside\n\t\nk=v\n", {{"A", "k", "v"}}},
      {"white space around the line and the first =",
       "  [A]  \r\n  k  =  a = b  \r\n",
       {{"A", "k", "a = b"}}},
      {"empty value", "[A]\nk=\n", {{"A", "k", ""}}},
      {"no group yet", "k=v\n[A]\nj=w", {{"", "k", "v"}, {"A", "j", "w"}}},
      {"a line without = says nothing", "[A]\njust words\nk=v\n", {{"A", "k", "v"}}},
      {"locale keys keep their locale",
       "[A]\nName[de]=Bearbeiter\nName=Editor\n",
       {{"A", "Name[de]", "Bearbeiter"}, {"A", "Name", "Editor"}}},
      {"bytes are kept as bytes",
       "[A]\nName=caf\xe9 \xff\\s\n",
       {{"A", "Name", "caf\xe9 \xff\\s"}}},
      {"a broken header hides its lines",
       "[A]\nk=1\n[B\nk=2\n[C]\nk=3\n",
       {{"A", "k", "1"}, {"C", "k", "3"}}},
      {"; is no comment in a desktop entry", "[A]\n;k=v\n", {{"A", ";k", "v"}}},
      {"a trailing backslash is kept", "[A]\nk=a\\\nj=b\n", {{"A", "k", "a\\"}, {"A", "j", "b"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseKeyFile(c.text), c.entries) << c.name;
}

TEST(KeyFile, UnitsJoinContinuedLinesAndSkipSemicolonComments) {
  // The backslash and its line end, LF or CRLF, become one space, and the next line keeps its
  // indent: one space before, one for the join and two of indent give the four before --flag.
  EXPECT_EQ(
      parseKeyFile("[Service]\n; off\nExecStart=/bin/a \\\n  --flag \\\r\n  x\nRestart=no\n",
                   KeyFileSyntax::systemdUnit),
      (Entries{{"Service", "ExecStart", "/bin/a    --flag    x"}, {"Service", "Restart", "no"}}));
}

TEST(KeyFile, GitTakesALoneKeyAsTrueAndKeepsSubsectionsInTheGroup) {
  EXPECT_EQ(parseKeyFile("[core]\n\tbare\n; note\n\tfilemode = false\n[remote \"origin\"]\n"
                         "\turl = https://example.org/r.git\n",
                         KeyFileSyntax::gitConfig),
            (Entries{{"core", "bare", "true"},
                     {"core", "filemode", "false"},
                     {"remote \"origin\"", "url", "https://example.org/r.git"}}));
}

TEST(KeyFile, DesktopValuesUndoTheirStringEscapes) {
  // Unknown escapes and a lone final backslash stay as written, so no input bytes are lost.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\\sb", "a b"},           {"a\\n\\t\\rb", "a\n\t\rb"},  {"C:\\\\x", "C:\\x"},
      {"\\q stays", "\\q stays"}, {"ends in \\", "ends in \\"}, {"plain", "plain"},
  };
  for (const auto& [value, unescaped] : cases)
    EXPECT_EQ(unescapedDesktopValue(value), unescaped) << value;
}

TEST(KeyFile, ReadsAFileUpToItsCap) {
  test::TempHome home;
  const std::string text = "[A]\nk=v\n";
  home.file("entry.desktop", text);
  // The cap is inclusive: the text is 8 bytes, so a cap of 8 reads it and 7 fails with EFBIG
  // instead of returning a truncated list.
  EXPECT_EQ(readKeyFile(home.path("entry.desktop"), text.size()), (Entries{{"A", "k", "v"}}));
  int error = 0;
  EXPECT_EQ(
      readKeyFile(home.path("entry.desktop"), text.size() - 1, KeyFileSyntax::desktopEntry, &error),
      std::nullopt)
      << "too big";
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(readKeyFile(home.path("missing.desktop"), 1024), std::nullopt);
  EXPECT_EQ(readKeyFile(home.home(), 1024), std::nullopt) << "a folder";
}

}  // namespace
}  // namespace quillbay::platform
