/*
 * Checks how data kept under an earlier product name is carried over to the current one: a folder
 * is moved, and stored defaults are copied key by key. moveLegacyFolder and copyLegacyDefaults are
 * tested separately, then together through migrateIfNeeded. What is already at the new name wins
 * in both halves. The folder move can't repeat because its source is gone, while the defaults rely
 * on the migratedFromGlenmoss flag. Each test creates a TempHome before it touches a path or a
 * store.
 */
#include "core/scan/app_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/platform/paths.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using platform::DefaultsStore;

// A file that can't be opened gives an empty string instead of an error, so a missing file shows
// up as a mismatch in the comparison.
std::string contentsOf(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write(const fs::path& file, const std::string& contents) {
  fs::create_directories(file.parent_path());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the caller goes on.
  std::ofstream(file) << contents;
}

TEST(AppSupport, DirectoryNamesTheDataFolderWithoutCreatingIt) {
  test::TempHome home;
  EXPECT_EQ(AppSupport::userApplicationSupport(), home.home() / ".local/share");
  EXPECT_EQ(AppSupport::directory(), home.home() / ".local/share/Quillbay");
  EXPECT_FALSE(fs::exists(AppSupport::directory()));

  // Changing the variable halfway through shows that the path is worked out again on each call and
  // not kept from the first one.
  test::ScopedEnv data("XDG_DATA_HOME", (home.root() / "data").string());
  EXPECT_EQ(AppSupport::directory(), home.root() / "data/Quillbay");
  EXPECT_FALSE(fs::exists(home.root() / "data"));
}

TEST(AppSupport, MovesTheLegacyFolderWithItsContents) {
  test::TempHome home;
  const fs::path support = platform::dataHome();
  write(support / "Glenmoss/trash-log.json", "[1]");
  write(support / "Glenmoss/plans/abcd1234.json", "{}");

  // True means a folder was really moved; the second call below returns false and must leave the
  // moved files alone.
  EXPECT_TRUE(AppSupport::moveLegacyFolder(support));
  EXPECT_FALSE(fs::exists(support / "Glenmoss"));
  EXPECT_EQ(contentsOf(support / "Quillbay/trash-log.json"), "[1]");
  EXPECT_EQ(contentsOf(support / "Quillbay/plans/abcd1234.json"), "{}");

  // Done once: the next start finds nothing to move.
  EXPECT_FALSE(AppSupport::moveLegacyFolder(support));
  EXPECT_EQ(contentsOf(support / "Quillbay/trash-log.json"), "[1]");
}

TEST(AppSupport, NeverReplacesWhatIsAtTheNewName) {
  struct Case {
    const char* name;
    void (*makeNew)(const fs::path& newFolder);
  };
  // Two rows guard against easy mistakes. A POSIX rename silently replaces an empty folder, so the
  // move can't rely on rename to refuse. A dangling link makes fs::exists return false, so the
  // test for a taken name has to look at the link itself.
  const Case cases[] = {
      {"a folder with data", [](const fs::path& p) { write(p / "trash-log.json", "[2]"); }},
      {"an empty folder", [](const fs::path& p) { fs::create_directories(p); }},
      {"a dangling link",
       [](const fs::path& p) { fs::create_symlink(p.parent_path() / "gone", p); }},
      {"a file", [](const fs::path& p) { write(p, "x"); }},
  };
  for (const Case& c : cases) {
    // A new home for each row, so that nothing left by one case can block the move in the next.
    test::TempHome home;
    const fs::path support = platform::dataHome();
    write(support / "Glenmoss/trash-log.json", "[1]");
    c.makeNew(support / "Quillbay");
    // symlink_status does not follow links, so the dangling link is recorded as a link and not as
    // a missing file.
    const auto before = fs::symlink_status(support / "Quillbay").type();

    EXPECT_FALSE(AppSupport::moveLegacyFolder(support)) << c.name;
    EXPECT_EQ(contentsOf(support / "Glenmoss/trash-log.json"), "[1]") << c.name;
    EXPECT_EQ(fs::symlink_status(support / "Quillbay").type(), before) << c.name;
  }
}

TEST(AppSupport, NothingToMoveCreatesNothing) {
  test::TempHome home;
  const fs::path support = platform::dataHome();
  EXPECT_FALSE(AppSupport::moveLegacyFolder(support));
  // Even the parent data folder must not appear when there was nothing to move.
  EXPECT_FALSE(fs::exists(support));
}

TEST(AppSupport, CopiesOnlyTheKeysTheApplicationLacks) {
  test::TempHome home;
  DefaultsStore own = DefaultsStore::standard();
  ASSERT_TRUE(own.set("projectRoots", nlohmann::json::array({"~/mine"})));
  // nlohmann reads a brace list of pairs that start with a string as an object, so this is a
  // domain with three keys.
  const nlohmann::json legacy = {
      {"projectRoots", {"~/old"}}, {"scanOnLaunch", true}, {"threshold", 1500000000}};

  // Three legacy keys, one already present, so 2 are copied. The flag is written as well but not
  // counted.
  EXPECT_EQ(AppSupport::copyLegacyDefaults(legacy, own), 2);
  EXPECT_EQ(own.object("projectRoots"), nlohmann::json::array({"~/mine"}));
  EXPECT_EQ(own.object("scanOnLaunch"), true);
  EXPECT_EQ(own.object("threshold"), 1500000000);
  EXPECT_TRUE(own.boolValue("migratedFromGlenmoss"));
}

TEST(AppSupport, CopiesNothingOnceTheFlagIsSet) {
  test::TempHome home;
  DefaultsStore own = DefaultsStore::standard();
  ASSERT_TRUE(own.set("migratedFromGlenmoss", true));
  // The store lacks scanOnLaunch, so without the check of the flag this would copy it and return
  // 1.
  EXPECT_EQ(AppSupport::copyLegacyDefaults(nlohmann::json{{"scanOnLaunch", true}}, own), 0);
  EXPECT_FALSE(own.object("scanOnLaunch"));
}

TEST(AppSupport, MissingLegacyDomainStillSetsTheFlag) {
  test::TempHome home;
  DefaultsStore own = DefaultsStore::standard();
  // An absent domain counts as a finished migration: nothing is copied, yet the flag is set so
  // that later starts don't look again.
  EXPECT_EQ(AppSupport::copyLegacyDefaults(std::nullopt, own), 0);
  EXPECT_TRUE(own.boolValue("migratedFromGlenmoss"));
  // By now the flag is set, so this empty object meets a store that is already marked as migrated.
  EXPECT_EQ(AppSupport::copyLegacyDefaults(nlohmann::json::object(), own), 0);
}

TEST(AppSupport, MigrateMovesTheFolderAndCopiesTheDefaultsOnce) {
  test::TempHome home;
  write(platform::dataHome() / "Glenmoss/history/free-space.json", "[]");
  DefaultsStore legacy("app.glenmoss.mac");
  ASSERT_TRUE(legacy.set("scanOnLaunch", true));

  AppSupport::migrateIfNeeded();
  EXPECT_TRUE(fs::exists(AppSupport::directory() / "history/free-space.json"));
  EXPECT_FALSE(fs::exists(platform::dataHome() / "Glenmoss"));
  const DefaultsStore own = DefaultsStore::standard();
  EXPECT_EQ(own.object("scanOnLaunch"), true);
  EXPECT_TRUE(own.boolValue("migratedFromGlenmoss"));
  // The earlier product's own domain is left as it was.
  EXPECT_EQ(legacy.persistentDomain(), (nlohmann::json{{"scanOnLaunch", true}}));

  // A key the earlier domain gains later is never copied.
  ASSERT_TRUE(legacy.set("threshold", 7));
  // The application lacks threshold, so comparing keys alone would copy the 7; the flag set by the
  // first run prevents it.
  AppSupport::migrateIfNeeded();
  EXPECT_FALSE(own.object("threshold"));
}

TEST(AppSupport, MigrateWithNothingToCarryOver) {
  test::TempHome home;
  AppSupport::migrateIfNeeded();
  EXPECT_FALSE(fs::exists(AppSupport::directory()));
  // The whole domain is compared, so the flag must be the sole key written on a start with no
  // earlier data.
  EXPECT_EQ(DefaultsStore::standard().persistentDomain(),
            (nlohmann::json{{"migratedFromGlenmoss", true}}));
}

}  // namespace
}  // namespace quillbay
