/*
 * Runs AppInventory::uninstall on real files in a temporary home folder and checks what stayed on
 * disk, what reached the Trash and what the trash log recorded. The fixture makes a fresh TrashLog
 * the shared one for the length of a test, so the records read back belong to that test. Bundle
 * tests write an app, list it through the inventory and pass it with chosen leftovers to
 * uninstall, which returns a map from each path that failed to its reason. Flatpak tests take the
 * same route with a fake command runner, whose seam must be in force while uninstall runs.
 */
#include "core/clean/uninstaller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/clean/trash_log.h"
#include "core/platform/atomic_file.h"
#include "core/platform/freedesktop_trash.h"
#include "core/platform/plist.h"
#include "core/platform/shell.h"
#include "core/scan/app_leftovers.h"
#include "core/scan/installed_apps.h"
#include "tests/support/fake_runner.h"
#include "tests/support/flatpak_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using Keys = std::map<std::string, std::string>;

// An Info.plist may come in either form, and the inventory has to read the same keys from both.
enum class Format { xml, binary };

// Writes a property list of string keys the way a Mac's tools do, through python3's plistlib;
// without python3, our own binary writer stands in. Returns false when neither worked.
bool writePlist(const fs::path& path, const Keys& keys, Format format) {
  fs::create_directories(path.parent_path());
  // With -c, sys.argv[0] is "-c" itself, so the path is argv[1], the format argv[2] and the pairs
  // start at argv[3]. Two keys put their names at argv[3] and argv[5] and their values at argv[4]
  // and argv[6], which is what the two slices with step 2 pick out.
  std::vector<std::string> args{
      "-c",
      "import plistlib, sys\n"
      "keys = dict(zip(sys.argv[3::2], sys.argv[4::2]))\n"
      "fmt = plistlib.FMT_BINARY if sys.argv[2] == 'binary' else plistlib.FMT_XML\n"
      "with open(sys.argv[1], 'wb') as f:\n"
      "    plistlib.dump(keys, f, fmt=fmt)\n",
      path.string(), format == Format::binary ? "binary" : "xml"};
  for (const auto& [key, value] : keys) {
    args.push_back(key);
    args.push_back(value);
  }
  Shell::Output output = Shell::run("python3", args, 60);
  // 127 is the customary status for a command that was not found, and it alone leads to the
  // fallback. If python3 runs but the script fails, the answer is false, so our own writer does
  // not hide the failure.
  if (output.status != 127) return output.succeeded();
  // format plays no part from here on: a request for xml gets a binary file too, so a test that
  // looks at the bytes has to ask for python3 itself.
  platform::PlistDict dict;
  for (const auto& [key, value] : keys) dict.emplace(key, platform::PlistValue(value));
  return platform::writeBinaryPlist(path, platform::PlistValue(std::move(dict)));
}

// A bundle folder with Contents/Info.plist and a program in Contents/MacOS.
fs::path makeBundle(const fs::path& bundle, const Keys& keys, Format format = Format::xml) {
  // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
  // functions that return void. A failed write is reported and the test goes on.
  EXPECT_TRUE(writePlist(bundle / "Contents" / "Info.plist", keys, format)) << bundle;
  // stem() drops the last extension, so Editor.app gets the program Contents/MacOS/Editor.
  EXPECT_TRUE(
      platform::writeFileAtomically(bundle / "Contents" / "MacOS" / bundle.stem(), "#!/bin/sh\n"));
  return bundle;
}

// Makes a leftover by hand, so that a test can pass uninstall a path which the search for
// leftovers would not offer. The path is used as given, since the tests look it up in the result
// by the same text.
FindingItem itemAt(const fs::path& path) {
  return FindingItem::make(std::nullopt, path, path.filename().string(), std::nullopt, 0);
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own home
// folder, log and guard.
class UninstallTest : public testing::Test {
 protected:
  // previous_ is read in the initialiser list, before the body installs log_. The other way round
  // it would hold log_ itself, and the destructor would have nothing older to restore.
  UninstallTest()
      : log_(std::make_shared<TrashLog>(home_.path("data"))),
        previous_(TrashLog::shared()),
        guard_(home_.home().string()) {
    TrashLog::setShared(log_);
  }
  // The body runs before the members are destroyed, so the former log is shared again before the
  // temporary home folder goes.
  ~UninstallTest() override { TrashLog::setShared(previous_); }

  fs::path trashFiles() const { return home_.path(".local/share/Trash/files"); }

  // Keeps the order of the log's records, so comparing the result with a vector also checks the
  // order in which the moves were recorded.
  std::vector<std::string> loggedOriginals() const {
    std::vector<std::string> originals;
    for (const TrashLog::Record& record : log_->records()) originals.push_back(record.original);
    return originals;
  }

  // The editor bundle in ~/Applications, found by the inventory.
  InstalledApp listedEditor(Format format = Format::xml) {
    fs::path apps = home_.path("Applications");
    makeBundle(
        apps / "Editor.app",
        {{"CFBundleIdentifier", "com.example.editor"}, {"CFBundleShortVersionString", "3.2"}},
        format);
    std::vector<InstalledApp> listed = AppInventory::installedAppsIn({apps}, false);
    EXPECT_EQ(listed.size(), 1u);
    // front() on an empty vector is undefined, so an empty listing gives a blank app. The EXPECT
    // above has marked the test as failed by then.
    return listed.empty() ? InstalledApp{} : listed.front();
  }

  // Has to stay ahead of log_ and guard_: members are initialised in the order of declaration, and
  // both take a path from it.
  test::TempHome home_;
  std::shared_ptr<TrashLog> log_;
  std::shared_ptr<TrashLog> previous_;
  // Takes the temporary home as its home folder, so files below it are judged as a user's own
  // files would be.
  SafetyGuard guard_;
};

// TEST_P needs a fixture with a parameter interface. Keeping it in a class of its own leaves the
// TEST_F tests on the base class free of parameters.
class UninstallFormatTest : public UninstallTest, public testing::WithParamInterface<Format> {};

TEST_P(UninstallFormatTest, BundleAndChosenLeftoversMoveToTheTrashWithRecords) {
  fs::path apps = home_.path("Applications");
  fs::path bundle = makeBundle(apps / "Editor.app",
                               {{"CFBundleIdentifier", "com.example.editor"},
                                {"CFBundleShortVersionString", "3.2"},
                                {"CFBundleName", "Editor Pro"}},
                               GetParam());
  // Gives the size check below something to measure: app.bytes can pass 50,000 only if files in
  // nested folders are counted.
  home_.file("Applications/Editor.app/Contents/Resources/big.bin", std::string(50'000, 'x'));
  // Without python3 the stand-in writes the binary form only.
  const bool xml = GetParam() == Format::xml && Shell::resolve("python3").has_value();
  // The first eight bytes tell the two forms apart, which proves that the parameter really changed
  // the file on disk. An unreadable file becomes an empty text and fails the comparison.
  EXPECT_EQ(platform::readFile(bundle / "Contents" / "Info.plist").value_or("").substr(0, 8),
            xml ? "<?xml ve" : "bplist00");

  fs::path prefs = home_.file("Library/Preferences/com.example.editor.plist", "p");
  // file() returns the path of the file it made, and parent_path() turns that into the folder,
  // which is what the search should offer as one item.
  fs::path caches =
      home_.file("Library/Caches/com.example.editor/Cache.db", std::string(20'000, 'c'))
          .parent_path();
  // This folder carries the app's name and not its bundle ID, so it is found only if the search
  // goes by name as well.
  fs::path support =
      home_.file("Library/Application Support/Editor/state.json", "{}").parent_path();
  // The control: settings of another app, which must neither be offered as a leftover nor move.
  fs::path other = home_.file("Library/Preferences/com.example.other.plist", "o");

  std::vector<InstalledApp> listed = AppInventory::installedAppsIn({apps}, true);
  ASSERT_EQ(listed.size(), 1u);
  const InstalledApp app = listed.front();
  EXPECT_EQ(app.url, bundle);
  // The name comes from the file name Editor.app and not from CFBundleName, which is "Editor Pro"
  // here.
  EXPECT_EQ(app.name, "Editor");
  EXPECT_EQ(app.bundleID, "com.example.editor");
  EXPECT_EQ(app.version, "3.2");
  EXPECT_GT(app.bytes, 50'000);

  std::vector<FindingItem> found = AppInventory::leftovers(app, home_.home());
  std::set<std::string> foundIDs;
  for (const FindingItem& item : found) foundIDs.insert(item.id);
  // Compared as a set, so the test does not depend on the order in which leftovers are found.
  EXPECT_EQ(foundIDs, (std::set<std::string>{prefs.string(), caches.string(), support.string()}));

  // The user keeps the Application Support folder.
  std::vector<FindingItem> chosen;
  std::copy_if(found.begin(), found.end(), std::back_inserter(chosen),
               [&](const FindingItem& item) { return item.id != support.string(); });
  ASSERT_EQ(chosen.size(), 2u);

  EXPECT_EQ(AppInventory::uninstall(app, chosen, guard_), (std::map<std::string, std::string>{}));

  EXPECT_FALSE(fs::exists(bundle));
  EXPECT_FALSE(fs::exists(prefs));
  EXPECT_FALSE(fs::exists(caches));
  EXPECT_TRUE(fs::exists(support));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(trashFiles() / "Editor.app" / "Contents" / "Info.plist"));
  // Items lie side by side in the Trash under their last path component. The caches folder is
  // com.example.editor and the settings file com.example.editor.plist, so the two do not clash.
  EXPECT_TRUE(fs::exists(trashFiles() / "com.example.editor" / "Cache.db"));
  EXPECT_TRUE(fs::exists(home_.path(".local/share/Trash/info/Editor.app.trashinfo")));

  // One record per item, bundle first, each labelled with its name.
  std::vector<TrashLog::Record> records = log_->records();
  ASSERT_EQ(records.size(), 3u);
  // Positions 1 and 2 are taken from chosen, so the log has to follow the order in which the
  // caller passed the leftovers.
  EXPECT_EQ(loggedOriginals(),
            (std::vector<std::string>{bundle.string(), chosen[0].id, chosen[1].id}));
  EXPECT_EQ(records[0].label, "Editor.app");
  EXPECT_EQ(records[0].inTrash, (trashFiles() / "Editor.app").string());
  EXPECT_EQ(records[1].label, fs::path(chosen[0].id).filename().string());

  // The desktop's own Trash tools see the moved items.
  Shell::Output listing = Shell::run("trash-list", {}, 60);
  // A machine without trash-list answers 127, and the cross-check is passed over there instead of
  // failing.
  if (listing.status != 127) {
    for (const std::string& original : loggedOriginals()) {
      EXPECT_NE(listing.out.find(original), std::string::npos) << original << "\n" << listing.out;
    }
  }

  // Nothing is gone for good: the bundle comes back and is listed again.
  log_->putBack(records[0]);
  // Listing again reads Info.plist anew, so this shows that the contents came back and not just a
  // folder of that name.
  std::vector<InstalledApp> again = AppInventory::installedAppsIn({apps}, false);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again.front().bundleID, "com.example.editor");
}

INSTANTIATE_TEST_SUITE_P(InfoPlist, UninstallFormatTest,
                         testing::Values(Format::xml, Format::binary),
                         [](const testing::TestParamInfo<Format>& info) {
                           // The text ends the test's name, as in
                           // InfoPlist/UninstallFormatTest.(test)/Xml. It has to be unique and
                           // made of letters, digits or underscores.
                           return info.param == Format::xml ? "Xml" : "Binary";
                         });

TEST_F(UninstallTest, RefusedLeftoversAreReportedAndTheRestStillMoves) {
  InstalledApp app = listedEditor();
  fs::path caches = home_.folder("Library/Caches/com.example.editor");
  fs::path secret = home_.file(".ssh/config", "Host x");
  // ~/Library/Logs is a link to a folder elsewhere in the home folder.
  home_.folder("real-logs/com.example.editor");
  // Only the parent folder is a link while the last folder is real, so looking at the item alone
  // shows nothing unusual. The whole path has to be resolved to notice it.
  fs::create_directory_symlink(home_.path("real-logs"), home_.path("Library/Logs"));
  fs::path linked = home_.path("Library/Logs/com.example.editor");
  // The test creates nothing here, so the refusal has to follow from the path and not from what is
  // on disk.
  const fs::path outside = "/Library/Caches/com.example.editor";
  // An item without a path gives uninstall nothing to move. It is expected to be passed over with
  // no entry in the result, which is why five leftovers lead to three refusals and one move.
  FindingItem withoutURL{"token-item", std::nullopt, "Token", std::nullopt, 1, std::nullopt, "t"};

  // The one leftover that may move stands between refused ones, so the call also shows that a
  // refusal does not end the run.
  std::map<std::string, std::string> result = AppInventory::uninstall(
      app, {itemAt(outside), itemAt(caches), itemAt(secret), withoutURL, itemAt(linked)}, guard_);

  EXPECT_EQ(result,
            (std::map<std::string, std::string>{
                {outside.string(), "Outside the areas Quillbay may change"},
                {secret.string(), "Inside a protected area"},
                {linked.string(), "Reached through a symbolic link (really " +
                                      (home_.path("real-logs") / "com.example.editor").string() +
                                      ") \u2014 skipped to be safe"},
            }));
  EXPECT_FALSE(fs::exists(app.url));
  EXPECT_FALSE(fs::exists(caches));
  EXPECT_TRUE(fs::exists(secret));
  // Looks at the real folder and not at the link, because a move through the link would have
  // emptied this place.
  EXPECT_TRUE(fs::exists(home_.path("real-logs/com.example.editor")));
  EXPECT_EQ(loggedOriginals(), (std::vector<std::string>{app.url.string(), caches.string()}));
}

// For a bundle, app and leftovers are judged one by one, so the settings move although the app
// stays. Flatpak applications differ: there a failed removal keeps the data in place too.
TEST_F(UninstallTest, ARefusedBundleDoesNotKeepItsLeftoversFromMoving) {
  // ~/Applications is a link, so the listed bundle is reached through it.
  makeBundle(home_.path("elsewhere/Linked.app"), {{"CFBundleIdentifier", "com.example.linked"}});
  fs::create_directory_symlink(home_.path("elsewhere"), home_.path("Applications"));
  std::vector<InstalledApp> listed =
      AppInventory::installedAppsIn({home_.path("Applications")}, false);
  ASSERT_EQ(listed.size(), 1u);
  fs::path prefs = home_.file("Library/Preferences/com.example.linked.plist", "p");
  std::vector<FindingItem> leftovers = AppInventory::leftovers(listed.front(), home_.home());
  ASSERT_EQ(leftovers.size(), 1u);

  std::map<std::string, std::string> result =
      AppInventory::uninstall(listed.front(), leftovers, guard_);

  EXPECT_EQ(result,
            (std::map<std::string, std::string>{
                {listed.front().url.string(), "Reached through a symbolic link (really " +
                                                  home_.path("elsewhere/Linked.app").string() +
                                                  ") \u2014 skipped to be safe"}}));
  EXPECT_TRUE(fs::exists(home_.path("elsewhere/Linked.app/Contents/Info.plist")));
  EXPECT_FALSE(fs::exists(prefs));
  EXPECT_EQ(loggedOriginals(), (std::vector<std::string>{prefs.string()}));
}

// These paths lie where the guard allows changes, so the failures come from the move itself and
// carry the system's error text.
TEST_F(UninstallTest, VanishedAndRepeatedItemsFailWithTheMoveErrorAndTheOthersMove) {
  InstalledApp app = listedEditor();
  fs::path caches = home_.folder("Library/Caches/com.example.editor");
  fs::path prefs = home_.file("Library/Preferences/com.example.editor.plist", "p");
  std::vector<FindingItem> leftovers = AppInventory::leftovers(app, home_.home());
  ASSERT_EQ(leftovers.size(), 2u);
  // After the list was made: the bundle and the settings file went away by other means.
  fs::remove_all(app.url);
  fs::remove(prefs);
  // The list now reads caches, prefs and caches in some order. The first move of caches succeeds
  // and the second finds nothing there, so caches gets an entry although it is in the Trash. With
  // the bundle and prefs that makes three entries for one successful move.
  leftovers.push_back(itemAt(caches));  // chosen twice

  std::map<std::string, std::string> result = AppInventory::uninstall(app, leftovers, guard_);

  ASSERT_EQ(result.size(), 3u);
  // The text is asked from the C library because its wording differs between systems. The find()
  // below allows for other words around it.
  const std::string missing = std::generic_category().message(ENOENT);
  for (const fs::path& path : {app.url, prefs, caches}) {
    ASSERT_TRUE(result.contains(path.string())) << path;
    EXPECT_NE(result[path.string()].find(missing), std::string::npos) << result[path.string()];
  }
  EXPECT_FALSE(fs::exists(caches));
  EXPECT_TRUE(fs::exists(trashFiles() / "com.example.editor"));
  // A numbered second copy would mean that the repeated item had been moved twice.
  EXPECT_FALSE(fs::exists(trashFiles() / "com.example.editor.2"));
  EXPECT_EQ(loggedOriginals(), (std::vector<std::string>{caches.string()}));
}

TEST_F(UninstallTest, WhenEverythingIsRefusedNothingMovesAndTheLogIsUntouched) {
  // A bundle two folders down in /Applications, and leftovers the guard never allows.
  InstalledApp app;
  // Filled in by hand, since a test should not put a bundle into the machine's real /Applications.
  app.url = "/Applications/Suite/Sub/Deep.app";
  app.name = "Deep";
  app.bundleID = "com.example.deep";
  fs::path key = home_.file(".ssh/id_ed25519", "key");
  // The leftovers meet different refusals. Library/Caches is refused as a whole folder, although a
  // folder one level inside it moves in the tests above, so the rule depends on the exact path and
  // not just on the area.
  std::map<std::string, std::string> result = AppInventory::uninstall(
      app,
      {itemAt("/Library/Caches/com.example.deep"), itemAt(key), itemAt(home_.home()),
       itemAt(home_.path("Library/Caches")), itemAt("relative/path")},
      guard_);

  EXPECT_EQ(result,
            (std::map<std::string, std::string>{
                {"/Applications/Suite/Sub/Deep.app",
                 "Only whole app bundles may be removed from /Applications"},
                {"/Library/Caches/com.example.deep", "Outside the areas Quillbay may change"},
                {key.string(), "Inside a protected area"},
                {home_.home().string(), "Protected folder"},
                {home_.path("Library/Caches").string(), "Protected folder"},
                {"relative/path", "Not an absolute path"},
            }));
  EXPECT_TRUE(fs::exists(key));
  // Neither the log file nor the Trash folder may exist yet, so a run that moves nothing must not
  // create them ahead of need.
  EXPECT_FALSE(fs::exists(log_->url()));
  EXPECT_FALSE(fs::exists(trashFiles()));
}

// A mover that moves nothing and names no new location, as a workspace may answer.
class SilentMover : public platform::TrashMover {
 public:
  // Ignores the callback as well, so nothing that uninstall wants done just before a move takes
  // place.
  std::optional<fs::path> trashItem(const fs::path&, const platform::BeforeTrashMove&) override {
    return std::nullopt;
  }
  std::optional<fs::path> recycle(const fs::path&, const platform::BeforeTrashMove&) override {
    return std::nullopt;
  }
};

TEST_F(UninstallTest, AMoveWithoutANewLocationCountsAsMovedAndIsNotLogged) {
  InstalledApp app = listedEditor();
  fs::path caches = home_.folder("Library/Caches/com.example.editor");
  SilentMover mover;
  // mover is declared before the seam that refers to it, so it is destroyed after it.
  platform::ScopedSeam<platform::TrashMover> useMover(mover);
  // Success goes by the mover's answer and not by a look at the disk, where both items still are.
  // Without a new location there is nothing from which a put-back could start, hence no record.
  EXPECT_TRUE(AppInventory::uninstall(app, {itemAt(caches)}, guard_).empty());
  EXPECT_TRUE(log_->records().empty());
}

// ---- Flatpak applications ----------------------------------------------------------------

class FlatpakUninstallTest : public UninstallTest {
 protected:
  // A listed Flatpak application with its data folder as the one leftover.
  InstalledApp listed(const fs::path& installation, const std::string& id) {
    test::installFlatpak(installation, {id, "Editor"});
    home_.file(".var/app/" + id + "/config/settings.ini", "s");
    // The listing covers the whole home and may hold other apps, so the wanted one is picked by
    // its ID.
    for (const InstalledApp& app : AppInventory::installedApps(home_.home(), false)) {
      if (app.bundleID == id) return app;
    }
    // ADD_FAILURE marks the test as failed without leaving the function, which still owes its
    // caller an InstalledApp.
    ADD_FAILURE() << id << " is not listed";
    return {};
  }

  // The one command line uninstall is expected to run, used both to script the fake and to check
  // the recorded call. --noninteractive matters because nobody is there to answer a question.
  std::vector<std::string> args(const std::string& id) const {
    return {"uninstall", "--user", "--noninteractive", id};
  }

  // Takes effect only while a ScopedSeam points at it or at a runner that passes calls on to it.
  test::FakeRunner runner_;
};

// Replays the fake's answer and, like the real tool, takes the application folder away first.
class UndeployingRunner : public CommandRunner {
 public:
  UndeployingRunner(test::FakeRunner& replies, fs::path appFolder)
      : replies_(replies), appFolder_(std::move(appFolder)) {}
  Shell::Output run(const std::string& executable, const std::vector<std::string>& args,
                    double timeout) override {
    // Has to come before the answer: uninstall checks the deployment once the command has
    // returned, and a folder that is still there turns status 0 into a failure.
    fs::remove_all(appFolder_);
    return replies_.run(executable, args, timeout);
  }

 private:
  // A reference, so the calls are recorded in the test's own fake, which must outlive this object.
  test::FakeRunner& replies_;
  fs::path appFolder_;
};

TEST_F(FlatpakUninstallTest, UserApplicationIsRemovedByFlatpakThenItsDataMovesToTheTrash) {
  const InstalledApp app = listed(home_.path(".local/share/flatpak"), "org.example.Editor");
  const std::vector<FindingItem> leftovers = AppInventory::leftovers(app, home_.home());
  const fs::path data = home_.path(".var/app/org.example.Editor");
  ASSERT_EQ(leftovers.size(), 1u);
  runner_.script("flatpak", args("org.example.Editor"), Shell::Output{0, "", ""});
  {
    UndeployingRunner flatpak(runner_, app.url);
    platform::ScopedSeam<CommandRunner> seam(flatpak);
    EXPECT_EQ(AppInventory::uninstall(app, leftovers, guard_),
              (std::map<std::string, std::string>{}));
  }
  // One call only: the data folder goes through the Trash and not through a second flatpak
  // command.
  ASSERT_EQ(runner_.calls().size(), 1u);
  EXPECT_EQ(runner_.calls()[0].executable, "flatpak");
  EXPECT_EQ(runner_.calls()[0].args, args("org.example.Editor"));
  EXPECT_FALSE(fs::exists(data));
  EXPECT_TRUE(fs::exists(trashFiles() / "org.example.Editor" / "config" / "settings.ini"));
  // The application itself has no record, because flatpak deletes it and leaves nothing in the
  // Trash to put back.
  EXPECT_EQ(loggedOriginals(), std::vector<std::string>{data.string()});
  Shell::Output listing = Shell::run("trash-list", {}, 60);
  if (listing.status != 127) {
    // The space before and the line break after the path pin down the whole entry, so a longer
    // path with the same beginning does not count.
    EXPECT_NE(listing.out.find(" " + data.string() + "\n"), std::string::npos) << listing.out;
  }
}

TEST_F(FlatpakUninstallTest, AFailedUninstallLeavesEverythingInPlaceWithFlatpaksLastError) {
  const InstalledApp app = listed(home_.path(".local/share/flatpak"), "org.example.Editor");
  const fs::path data = home_.path(".var/app/org.example.Editor");
  const fs::path refused = "/usr/share/applications/org.example.Editor.desktop";
  std::vector<FindingItem> leftovers = AppInventory::leftovers(app, home_.home());
  // Has nothing to do with the failed command, so it shows that a refusal by the guard keeps its
  // own reason while the data folder takes over flatpak's.
  leftovers.push_back(itemAt(refused));
  // The expected reason is the last line of the error stream that is not blank. The warning before
  // it, the blank line after it and the text on standard output are all left out.
  runner_.script("flatpak", args("org.example.Editor"),
                 Shell::Output{1, "Looking for matches…\n",
                               "warning: something\nerror: org.example.Editor/x86_64/stable "
                               "not installed\n\n"});
  std::map<std::string, std::string> notMoved;
  {
    platform::ScopedSeam<CommandRunner> seam(runner_);
    notMoved = AppInventory::uninstall(app, leftovers, guard_);
  }
  const std::string failure = "error: org.example.Editor/x86_64/stable not installed";
  EXPECT_EQ(notMoved,
            (std::map<std::string, std::string>{{app.url.string(), failure},
                                                {data.string(), failure},
                                                {refused.string(), "Inside a protected area"}}));
  EXPECT_TRUE(fs::exists(data / "config" / "settings.ini"));
  EXPECT_TRUE(log_->records().empty());
}

// Status 0 alone is not enough. The plain fake removes nothing, so the application folder is still
// there after the call, and the data must stay with it.
TEST_F(FlatpakUninstallTest, AReportedSuccessThatLeavesTheDeploymentKeepsTheData) {
  struct Case {
    Shell::Output output;
    std::string failure;
  };
  const std::string still = "Still installed after `flatpak uninstall`";
  // With both streams empty the sentence stands alone. Text on standard output is added when the
  // error stream has none, and when both have text the error stream wins: the third case ends in
  // "warning: kept" and not in "Looking for matches…".
  const std::vector<Case> cases{
      {Shell::Output{0, "", ""}, still},
      {Shell::Output{0, "Uninstall complete.\n", ""}, still + ": Uninstall complete."},
      {Shell::Output{0, "Looking for matches…\n", "warning: kept\n\n"}, still + ": warning: kept"},
  };
  const InstalledApp app = listed(home_.path(".local/share/flatpak"), "org.example.Editor");
  const fs::path data = home_.path(".var/app/org.example.Editor");
  for (const Case& c : cases) {
    // A new fake for each case, so the same command gets only the answer of that case.
    test::FakeRunner runner;
    runner.script("flatpak", args("org.example.Editor"), c.output);
    std::map<std::string, std::string> notMoved;
    {
      platform::ScopedSeam<CommandRunner> seam(runner);
      notMoved = AppInventory::uninstall(app, AppInventory::leftovers(app, home_.home()), guard_);
    }
    EXPECT_EQ(notMoved, (std::map<std::string, std::string>{{app.url.string(), c.failure},
                                                            {data.string(), c.failure}}));
    EXPECT_TRUE(fs::exists(data / "config" / "settings.ini"));
    EXPECT_TRUE(log_->records().empty());
  }
}

TEST_F(FlatpakUninstallTest, WithoutTheFlatpakToolTheRunnersTextIsTheFailure) {
  const InstalledApp app = listed(home_.path(".local/share/flatpak"), "org.example.Editor");
  std::map<std::string, std::string> notMoved;
  {
    platform::ScopedSeam<CommandRunner> seam(runner_);  // unscripted: "flatpak: not found"
    notMoved = AppInventory::uninstall(app, AppInventory::leftovers(app, home_.home()), guard_);
  }
  // at() and not [], which would insert an empty text for an absent path and blur the message;
  // at() throws, and GoogleTest reports that.
  EXPECT_EQ(notMoved.at(app.url.string()), "flatpak: not found");
  EXPECT_EQ(notMoved.at(home_.path(".var/app/org.example.Editor").string()), "flatpak: not found");
  EXPECT_TRUE(log_->records().empty());
}

TEST_F(FlatpakUninstallTest, ASystemApplicationIsLeftToTheSoftwareCentreAndNothingRuns) {
  // Only the installation differs from the tests above: it is the system-wide one, while the data
  // still lies in the user's home.
  const InstalledApp app = listed(home_.systemFlatpak(), "org.example.Viewer");
  const fs::path data = home_.path(".var/app/org.example.Viewer");
  std::map<std::string, std::string> notMoved;
  {
    platform::ScopedSeam<CommandRunner> seam(runner_);
    notMoved = AppInventory::uninstall(app, AppInventory::leftovers(app, home_.home()), guard_);
  }
  const std::string text =
      "Installed for all users — remove it with your software centre or `flatpak uninstall "
      "--system`.";
  EXPECT_EQ(notMoved,
            (std::map<std::string, std::string>{{app.url.string(), text}, {data.string(), text}}));
  // The fake is put in place just for this check, since a flatpak call of any kind would have been
  // recorded here.
  EXPECT_TRUE(runner_.calls().empty());
  EXPECT_TRUE(fs::exists(data));
  EXPECT_TRUE(log_->records().empty());
}

}  // namespace
}  // namespace quillbay
