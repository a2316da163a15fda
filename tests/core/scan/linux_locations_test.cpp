// The catalogue on a home in Linux layout: each tool's folder is found by the recipe of the
// same tool, the cache sweeps leave alone what others own or what is not cache, the XDG
// variables move the twins, guards see the applications' Linux executables, and caches a
// running program holds open are passed over.
#include "core/platform/linux_locations.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/plist.h"
#include "core/platform/proc.h"
#include "core/platform/running_apps.h"
#include "core/platform/shell.h"
#include "core/providers/providers.h"
#include "core/scan/catalog.h"
#include "core/scan/glob.h"
#include "core/scan/scanner.h"
#include "tests/support/child_process.h"
#include "tests/support/disk_fixtures.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/file_dates.h"
#include "tests/support/linux_tool_home.h"
#include "tests/support/flatpak_fixtures.h"
#include "tests/support/model_fixtures.h"
#include "tests/support/recipe_fixtures.h"
#include "tests/support/temp_home.h"

extern char** environ;

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::TempHome;

// The length is no multiple of 4096: on a disk with blocks of that size a file takes 8192 bytes,
// so a check against du can tell space used from file length.
const std::string kPayload(6000, 'x');

using test::duBytes;

// The id must be one the catalogue holds. The result refers to the catalogue's own entry and is
// not a copy.
const Recipe& recipe(std::string_view id) {
  const Recipe* found = Catalog::find(id);
  EXPECT_NE(found, nullptr) << id;
  return *found;
}

// Item path → the ids of the findings that list it, for items inside `root` only (the
// real /tmp and the machine's tools are not the fixture's).
std::map<std::string, std::vector<std::string>> owners(const std::vector<Finding>& findings,
                                                       const fs::path& root) {
  // The ids are kept in a list, so a path offered by two recipes, or twice by one, shows up as a
  // second entry.
  std::map<std::string, std::vector<std::string>> byPath;
  for (const Finding& finding : findings) {
    for (const FindingItem& item : finding.items) {
      // Items without a path are left out. The added slash keeps out a sibling whose name only
      // begins with the root's name: "/tmp/ab/x" is not inside "/tmp/a".
      if (item.url && item.url->starts_with(root.string() + "/"))
        byPath[*item.url].push_back(finding.id());
    }
  }
  return byPath;
}

// Runs all recipes over the same home, since an item claimed by two of them can't be seen by
// evaluating one alone.
std::vector<Finding> scanCatalogue(const ScanContext& context) {
  return Scanner(context, Catalog::all()).scan({}, [] { return false; });
}

// The home of the issue: each tool's data where it keeps it on Linux.
class LinuxHome : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so each gets its own freshly filled
  // home.
  void SetUp() override { test::makeLinuxToolFolders(home, kPayload); }

  // Leaves the choice of in-use snapshot to the test: one sets an empty snapshot, the other
  // captures the real one.
  ScanContext context() const {
    ScanContext made = ScanContext::make(home.home().string(), std::chrono::system_clock::now(),
                                         std::nullopt, std::set<std::string>{});
    // The model folder is listed by a provider and not by a recipe's patterns, so the scan needs
    // the provider lookup to find it.
    made.providers = Providers::lookup();
    return made;
  }

  TempHome home;
};

TEST_F(LinuxHome, EachFolderIsListedOnceUnderTheRecipeOfItsTool) {
  ScanContext ctx = context();
  // An empty snapshot keeps processes on the machine from holding back an item and changing the
  // result.
  ctx.inUse = [] { return InUseSnapshot::empty(); };
  const std::vector<Finding> findings = scanCatalogue(ctx);
  const std::map<std::string, std::vector<std::string>> byPath = owners(findings, home.root());

  auto at = [&](std::string_view relative) { return home.path(relative).string(); };
  std::map<std::string, std::vector<std::string>> expected = {
      {at("~/.cache/go-build"), {"langCaches"}},
      {at("~/.cache/yarn"), {"langCaches"}},
      {at("~/.cache/node-gyp"), {"langCaches"}},
      {at("~/.cache/JetBrains/IdeaIC2024.3/caches"), {"langCaches"}},
      {at("~/.cache/ms-playwright/chromium-1148"), {"ai.browserBuilds"}},
      {at("~/.cache/lima/download/x"), {"vmDownloads"}},
      {at("~/.cache/thumbnails"), {"appCaches"}},
      {at("~/.cache/mozilla"), {"appCaches"}},
      {at("~/.config/Code/Cache"), {"editorCaches"}},
      {at("~/.config/Code/CachedData"), {"editorCaches"}},
      {at("~/.var/app/org.x.App/cache/y"), {"containerCaches"}},
      {at("~/Downloads/old.deb"), {"installers"}},
  };
  // The model is the local models provider's, in whatever form it lists it.
  std::map<std::string, std::vector<std::string>> models;
  // The paths of the models are taken from the result, as their form isn't fixed here. Each must
  // belong to "ai.models" alone, and is then added to the expected map so that the full comparison
  // below still holds.
  for (const auto& [path, ids] : byPath) {
    if (path.starts_with(at("~/.cache/huggingface") + "/")) models[path] = ids;
  }
  // Without this, a scan that found no model would pass, since the loop below would have nothing
  // to check.
  ASSERT_FALSE(models.empty());
  for (const auto& [path, ids] : models) {
    EXPECT_EQ(ids, std::vector<std::string>{"ai.models"}) << path;
    expected[path] = ids;
  }
  // Comparing whole maps catches a missing folder, an unexpected one and a folder with two owners
  // in one step.
  EXPECT_EQ(byPath, expected);

  // Sizes are what du says, and no item lies inside another one.
  for (const Finding& finding : findings) {
    for (const FindingItem& item : finding.items) {
      // The map holds only paths inside the temporary home, so this passes over whatever the scan
      // found elsewhere on the machine.
      if (!item.url || !byPath.contains(*item.url)) continue;
      if (finding.id() != "ai.models") {
        EXPECT_EQ(item.bytes, duBytes(*item.url)) << *item.url;
      }
      // The slash keeps an item from matching itself, or a neighbour whose name merely starts the
      // same way.
      for (const auto& [other, ids] : byPath) {
        EXPECT_FALSE(other.starts_with(*item.url + "/")) << other << " in " << *item.url;
      }
    }
  }
}

TEST(LinuxCacheSweeps, LeaveOutWhatOthersOwnModelsAndNonCacheData) {
  TempHome home;
  test::installFlatpak(home.path("~/.local/share/flatpak"), {"org.x.App", "X"});
  // Everything here belongs to another recipe or provider, is a model download or holds
  // more than cache; only the last two are anybody's cache to sweep.
  const std::vector<std::string> keptOut = {"pip",
                                            "uv",
                                            "yarn",
                                            "go-build",
                                            "node-gyp",
                                            "pre-commit",
                                            "JetBrains",
                                            "Google",
                                            "ms-playwright",
                                            "puppeteer",
                                            "codex-runtimes",
                                            "Codex",
                                            "cursor-updater",
                                            "claude-desktop-debian",
                                            "torch",
                                            "whisper",
                                            "clip",
                                            "huggingface",
                                            "lima",
                                            "colima",
                                            "Homebrew",
                                            "pnpm",
                                            "llama.cpp",
                                            "gpt4all",
                                            "lm-studio",
                                            "pypoetry",
                                            "sessions",
                                            "tracker",
                                            "tracker3",
                                            "org.gnome.Books",
                                            "bazel",
                                            "electron-updater-x-updater"};
  // Each name is put both in the user's cache folder and in the Flatpak application's, because two
  // separate sweeps read them and each must leave it out.
  for (const std::string& name : keptOut) {
    home.file("~/.cache/" + name + "/f", kPayload);
    home.file("~/.var/app/org.x.App/cache/" + name + "/f", kPayload);
  }
  // These two must be found. Without them a sweep that offered nothing would pass the test.
  for (const char* name : {"mesa_shader_cache", "fontconfig"}) {
    home.file(std::string("~/.cache/") + name + "/f", kPayload);
    home.file(std::string("~/.var/app/org.x.App/cache/") + name + "/f", kPayload);
  }

  // The scanner gets no recipes of its own, because evaluate() is handed the one to run.
  Scanner scanner(test::fixtureContext(home.home()), {});
  EXPECT_EQ(test::itemPaths(scanner.evaluate(recipe("appCaches"))),
            (std::vector<std::string>{home.path("~/.cache/fontconfig").string(),
                                      home.path("~/.cache/mesa_shader_cache").string()}));
  EXPECT_EQ(test::itemPaths(scanner.evaluate(recipe("containerCaches"))),
            (std::vector<std::string>{
                home.path("~/.var/app/org.x.App/cache/fontconfig").string(),
                home.path("~/.var/app/org.x.App/cache/mesa_shader_cache").string()}));
}

TEST(LinuxCacheSweeps, EveryCacheFolderAnotherRecipeReadsIsLeftOut) {
  // Read off the catalogue: each name another recipe reaches into, written as the
  // recipe writes it, must be excluded by both sweeps (a new twin is never offered twice).
  for (const Recipe& other : Catalog::all()) {
    // Recipes without options are passed over, and so are the two sweeps, which would otherwise be
    // checked against themselves.
    const auto options = other.options();
    if (!options || other.id == "appCaches" || other.id == "containerCaches") continue;
    const auto* globs = std::get_if<source::Globs>(&other.source);
    if (globs == nullptr) continue;
    for (const std::string& pattern : globs->patterns) {
      // Gives the part of the pattern below the cache folder, or nothing for a pattern that points
      // elsewhere.
      const auto inside = platform::insideCacheFolder(pattern);
      if (!inside) continue;
      // A pattern such as "{a,b}/x" stands for two folders, and each must be excluded in its own
      // right.
      for (const std::string& alternative : Glob::expandBraces(*inside)) {
        // The sweeps offer whole top-level folders, so only the first component matters. Without a
        // slash, find() returns npos and substr() keeps the whole text.
        const std::string name = alternative.substr(0, alternative.find('/'));
        // A concrete name for each pattern: a wildcard stands for any text.
        std::string sample = name;
        // For example, "tool-*" becomes "tool-z". The exclude list is matched against names, so it
        // needs a name and not another pattern.
        for (char& c : sample) {
          if (c == '*' || c == '?') c = 'z';
        }
        for (const char* sweep : {"appCaches", "containerCaches"}) {
          // A copy, so the list doesn't depend on how long the value returned by options() lives.
          const std::vector<std::string> exclude = recipe(sweep).options()->exclude;
          EXPECT_TRUE(std::any_of(exclude.begin(), exclude.end(),
                                  [&](const std::string& p) { return Glob::matches(sample, p); }))
              << sweep << " offers " << sample << " that " << other.id << " finds";
        }
      }
    }
  }
}

// An IntelliJ-based IDE's folder in the cache folder also holds the user's record of edits
// and other state it never rebuilds: those stay, its caches, indexes and logs are offered.
TEST(LinuxLanguageCaches, JetBrainsIdesKeepTheirLocalHistory) {
  TempHome home;
  // Of these eight entries only the first three may be offered. The files lie one level down,
  // since the recipe lists the folder: "log/idea.log" should lead to "log".
  for (const char* entry :
       {"caches/a", "index/b", "log/idea.log", "LocalHistory/changes", "tasks/p.contexts.zip",
        "workspace/w.xml", "snapshots/s.snapshot", "testHistory/t.xml"}) {
    home.file(std::string("~/.cache/JetBrains/PyCharm2024.2/") + entry, kPayload);
    home.file(std::string("~/.cache/Google/AndroidStudio2024.1/") + entry, kPayload);
  }
  Scanner scanner(test::fixtureContext(home.home()), {});
  std::vector<std::string> found = test::itemPaths(scanner.evaluate(recipe("langCaches")));
  // Sorted because only the set of folders matters here. The expected list is built in sorted
  // order already: Google before JetBrains, then caches, index, log.
  std::sort(found.begin(), found.end());
  std::vector<std::string> expected;
  for (const char* ide : {"Google/AndroidStudio2024.1", "JetBrains/PyCharm2024.2"}) {
    for (const char* offered : {"caches", "index", "log"})
      expected.push_back(home.path(std::string("~/.cache/") + ide + "/" + offered).string());
  }
  EXPECT_EQ(found, expected);
}

TEST(LinuxXdgFolders, TwinsFollowTheCacheAndConfigVariables) {
  TempHome home;
  // Both variables are set before the scanner is made and stay set until the test ends. The
  // folders they name lie beside the temporary home, so they can't be reached through the default
  // paths.
  test::ScopedEnv cache("XDG_CACHE_HOME", (home.root() / "xc").string());
  // The trailing slash is deliberate: the item path expected below has a single slash after
  // "xcfg".
  test::ScopedEnv config("XDG_CONFIG_HOME", (home.root() / "xcfg/").string());
  // An output stream doesn't create missing folders, so they are made first. The unnamed stream
  // closes at the end of its statement, which puts the payload on disk before the scan.
  fs::create_directories(home.root() / "xc/go-build/00");
  std::ofstream(home.root() / "xc/go-build/00/a") << kPayload;
  fs::create_directories(home.root() / "xc/thumbnails");
  std::ofstream(home.root() / "xc/thumbnails/t") << kPayload;
  fs::create_directories(home.root() / "xcfg/Cursor/Code Cache");
  std::ofstream(home.root() / "xcfg/Cursor/Code Cache/js") << kPayload;
  // The default folders are not the tools' folders now.
  home.file("~/.cache/go-build/00/b", kPayload);
  // No tool claims "stale", so the appCaches sweep would offer it if it still read the default
  // folder.
  home.file("~/.cache/stale/s", kPayload);
  home.file("~/.config/Code/Cache/c", kPayload);

  Scanner scanner(test::fixtureContext(home.home()), {});
  EXPECT_EQ(test::itemPaths(scanner.evaluate(recipe("langCaches"))),
            std::vector<std::string>{(home.root() / "xc/go-build").string()});
  EXPECT_EQ(test::itemPaths(scanner.evaluate(recipe("appCaches"))),
            std::vector<std::string>{(home.root() / "xc/thumbnails").string()});
  EXPECT_EQ(test::itemPaths(scanner.evaluate(recipe("editorCaches"))),
            std::vector<std::string>{(home.root() / "xcfg/Cursor/Code Cache").string()});
}

TEST(LinuxAgentFolders, RecipesFollowClaudeConfigDirAndCodexHome) {
  TempHome home;
  // One variable ends in a slash and the other doesn't; the paths found must be the same in form
  // for both.
  test::ScopedEnv claude("CLAUDE_CONFIG_DIR", (home.root() / "cl/").string());
  test::ScopedEnv codex("CODEX_HOME", (home.root() / "cx").string());
  fs::create_directories(home.root() / "cl/shell-snapshots");
  std::ofstream(home.root() / "cl/shell-snapshots/s.sh") << kPayload;
  fs::create_directories(home.root() / "cx/log");
  std::ofstream(home.root() / "cx/log/codex.log") << kPayload;
  // The usual folders are not the tools' folders now.
  home.file("~/.claude/shell-snapshots/old.sh", kPayload);
  home.file("~/.codex/log/old.log", kPayload);
  // The files in the old and the new folders get the same age, 100 hours, so a difference in age
  // can't be the reason the old ones are left out.
  for (const char* file : {"cl/shell-snapshots/s.sh", "cx/log/codex.log"})
    ASSERT_TRUE(test::setFileDates(home.root() / file,
                                   std::chrono::system_clock::now() - std::chrono::hours(100)));
  for (const char* file : {"home/.claude/shell-snapshots/old.sh", "home/.codex/log/old.log"})
    ASSERT_TRUE(test::setFileDates(home.root() / file,
                                   std::chrono::system_clock::now() - std::chrono::hours(100)));

  Scanner scanner(test::fixtureContext(home.home()), {});
  std::vector<std::string> found = test::itemPaths(scanner.evaluate(recipe("ai.caches")));
  // Puts "cl" before "cx", the order of the expected list.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{(home.root() / "cl/shell-snapshots/s.sh").string(),
                                             (home.root() / "cx/log/codex.log").string()}));
}

TEST(LinuxAgentFolders, EachToolsFolderComesFromItsVariableWhenAbsolute) {
  TempHome home;
  struct Case {
    std::optional<std::string> claude, codex;
    std::string claudeFolder, codexFolder;
  };
  // "/c/" loses its slash and becomes "/c". A relative path, an empty value and a bare "/" are
  // each ignored, and the default folder below the home is used.
  for (const Case& c :
       {Case{std::nullopt, std::nullopt, "/h/.claude", "/h/.codex"},
        Case{"/c/", "/x/y", "/c", "/x/y"}, Case{"relative", "", "/h/.claude", "/h/.codex"},
        Case{"/", "/", "/h/.claude", "/h/.codex"}}) {
    // Both variables last for one pass of the loop, so no row sees the values of the row before.
    test::ScopedEnv claude("CLAUDE_CONFIG_DIR", c.claude);
    test::ScopedEnv codex("CODEX_HOME", c.codex);
    EXPECT_EQ(platform::claudeFolder("/h"), c.claudeFolder) << c.claudeFolder;
    EXPECT_EQ(platform::codexFolder("/h"), c.codexFolder) << c.codexFolder;
    const bool moved = c.claudeFolder != "/h/.claude";
    EXPECT_EQ(platform::expandAgentFolders("~/.claude/todos/*"),
              moved ? c.claudeFolder + "/todos/*" : "~/.claude/todos/*");
    // "~/.claudex" only begins with the same text and is another folder, so it must stay as it is
    // in every row.
    EXPECT_EQ(platform::expandAgentFolders("~/.claudex/a"), "~/.claudex/a");
  }
}

TEST(LinuxGuards, AnApplicationsLinuxExecutableBlocksItsBundleGuard) {
  struct Case {
    std::string process;
    std::string recipeID;
    std::vector<std::string> blocked;  // display names
  };
  // The editor guards are tried with "code" and also with "code-server" and "cod", so matching by
  // prefix in either direction would fail.
  const std::vector<Case> cases = {
      {"code", "editorCaches", {"VS Code"}},
      {"cursor", "editorCaches", {"Cursor"}},
      {"claude-desktop", "ai.caches", {"Claude"}},
      {"chrome", "browserClones", {"Chrome"}},
      {"msedge", "browserClones", {"Edge"}},
      {"brave", "browserClones", {"Brave"}},
      // Claude Code's own process is not the desktop application.
      {"claude", "ai.caches", {}},
      // Names count whole: neither a longer nor a shorter one stands in.
      {"code-server", "editorCaches", {}},
      {"cod", "editorCaches", {}},
      {"sleep", "editorCaches", {}},
  };
  for (const Case& c : cases) {
    // One reader with one process for each row, so a guard can block only because of that row's
    // process.
    test::FakeProcessReader reader;
    reader.addRow(test::FakeProcessReader::row(100, c.process));
    // Replaces the process reader until the end of the loop body. It is declared after the reader
    // and so is destroyed before it.
    platform::ScopedSeam<platform::ProcessReader> scoped(reader);
    std::vector<std::string> names;
    for (const RunningGuard& guard :
         Scanner::blockingGuards(recipe(c.recipeID).guards, test::fixtureContext("/nowhere")))
      names.push_back(guard.displayName);
    EXPECT_EQ(names, c.blocked) << c.process;
  }
}

// "Quit Claude" on a finding blocked by the desktop application's Linux executable asks that
// very process to quit, and the rescan after it no longer finds the block.
TEST(LinuxGuards, QuittingTheLinuxApplicationLiftsItsBlock) {
  TempHome home;
  // No fake reader is used here: a real process must run under the application's program name, be
  // found, and receive the signal.
  const fs::path program = home.path("opt/claude-desktop");
  fs::create_directories(program.parent_path());
  fs::copy_file("/bin/sleep", program);  // a copy: the kernel names the process after it
  // Sleeps for 30 seconds, longer than the 20 seconds the loop below waits at most (2000 times 10
  // milliseconds), so the child doesn't end by itself during the wait.
  test::Child child({program.string(), "30"});
  ASSERT_NE(child.pid(), -1);
  const RunningGuard claude = RunningGuard::forBundleID("com.anthropic.claudefordesktop", "Claude");
  // Makes a new context on each call, so that each answer reflects the processes running at that
  // moment.
  auto blocks = [&] {
    const std::vector<RunningGuard> guards = Scanner::blockingGuards(
        recipe("ai.caches").guards, test::fixtureContext(home.home()));
    return std::find(guards.begin(), guards.end(), claude) != guards.end();
  };
  bool blocked = false;
  // The child may not be visible under its new name right after it starts, so the check is
  // repeated until it is.
  for (int i = 0; i < 2000 && !blocked; ++i) {
    blocked = blocks();
    if (!blocked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(blocked);

  // The result counts the processes asked to quit, here only the child.
  EXPECT_EQ(platform::quitApplication("com.anthropic.claudefordesktop", platform::processReader()),
            1);
  siginfo_t info{};
  // Waits until the child has ended, but WNOWAIT leaves it to be reaped, so that stop() can still
  // do so afterwards.
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOWAIT), 0);
  // For a process ended by a signal, si_status holds the signal number. SIGTERM shows that it was
  // asked to quit and not killed with SIGKILL.
  EXPECT_EQ(info.si_status, SIGTERM);
  child.stop();  // reaps it: a zombie still carries its name
  EXPECT_FALSE(blocks());
}

// A guard stops the cleaning, not the listing: the folder still shows up with its path, while the
// finding as a whole can't be acted on.
TEST(LinuxGuards, ABlockedFindingStillListsItsItems) {
  TempHome home;
  home.file("~/.config/Code/CachedData/x", kPayload);
  test::FakeProcessReader reader;
  reader.addRow(test::FakeProcessReader::row(100, "code"));
  platform::ScopedSeam<platform::ProcessReader> scoped(reader);
  Finding finding = Scanner(test::fixtureContext(home.home()), {}).evaluate(recipe("editorCaches"));
  EXPECT_EQ(finding.blockedBy, std::vector<RunningGuard>{
                                   RunningGuard::forBundleID("com.microsoft.VSCode", "VS Code")});
  EXPECT_EQ(test::itemPaths(finding),
            std::vector<std::string>{home.path("~/.config/Code/CachedData").string()});
  EXPECT_FALSE(finding.isActionable());
}

// Linux applications name their cache folders after themselves: while one runs (Quillbay
// itself included) its folder is not offered, whatever the case of its name. Another user's
// program of that name does not count.
TEST(LinuxCaches, TheCacheFolderOfAnOpenApplicationIsSkipped) {
  TempHome home;
  // "Quillbay" is written with a capital while its process is "quillbay", which tests that case is
  // ignored. "idle" has no process at all.
  for (const char* name : {"Quillbay", "spotify", "idle", "shared-name"})
    home.file(std::string("~/.cache/") + name + "/f", kPayload);
  test::FakeProcessReader reader;
  reader.addRow(test::FakeProcessReader::row(100, "quillbay"));
  reader.addRow(test::FakeProcessReader::row(101, "spotify"));
  platform::ProcessRow other = test::FakeProcessReader::row(102, "shared-name");
  // Any other user id will do; it is the only thing that sets this process apart from one that
  // would hold back "shared-name".
  other.uid += 1;
  reader.addRow(other);
  platform::ScopedSeam<platform::ProcessReader> scoped(reader);

  Finding caches = Scanner(test::fixtureContext(home.home()), {}).evaluate(recipe("appCaches"));
  EXPECT_EQ(test::itemPaths(caches),
            (std::vector<std::string>{home.path("~/.cache/idle").string(),
                                      home.path("~/.cache/shared-name").string()}));
  // Counts Quillbay and spotify. The folder named like another user's program is offered and so
  // isn't counted.
  EXPECT_EQ(caches.skippedNote, "2 skipped because the app is open");
}

// A scan on a deferred context walks the recipes that don't ask about running applications
// while it reads them, and judges the ones that do exactly as a scan on an eager context:
// the same guards block, the same open applications' caches are passed over.
TEST(LinuxCaches, ADeferredScanJudgesRunningApplicationsAsAnEagerOne) {
  TempHome home;
  for (const char* name : {"spotify", "idle"})
    home.file(std::string("~/.cache/") + name + "/f", kPayload);
  home.file("~/.config/Code/CachedData/x", kPayload);
  home.file("~/.npm/_cacache/content-v2/a", kPayload);
  // An application known only by its bundle's identifier, and recipes that ask for it.
  const fs::path bundle = home.path("Applications/Notes.app");
  fs::create_directories(bundle / "Contents" / "MacOS");
  platform::PlistDict info;
  info["CFBundleIdentifier"] = "com.example.notes";
  ASSERT_TRUE(platform::writeBinaryPlist(bundle / "Contents" / "Info.plist", info));
  // Named after the bundle identifier, this folder should be passed over while Notes runs; "other"
  // next to it should remain.
  home.file("~/notes-caches/com.example.notes/f", kPayload);
  home.file("~/notes-caches/other/f", kPayload);
  test::FakeProcessReader reader;
  reader.addRow(test::FakeProcessReader::row(100, "spotify"));
  reader.addRow(test::FakeProcessReader::row(101, "code"));
  platform::ProcessRow notes = test::FakeProcessReader::row(102, "Notes");
  // The path leads into the bundle, whose Info.plist holds the identifier. The process name
  // "Notes" alone doesn't contain it.
  notes.executable = (bundle / "Contents" / "MacOS" / "Notes").string();
  reader.addRow(notes);
  platform::ScopedSeam<platform::ProcessReader> scoped(reader);
  const RunningGuard notesGuard = RunningGuard::forBundleID("com.example.notes", "Notes");
  // The order matters, since the checks at the end pick findings by index: 0 appCaches, 1
  // editorCaches, 2 npm, 3 notes.caches. Of these only npm has nothing to do with running
  // applications here.
  const std::vector<Recipe> recipes = {
      recipe("appCaches"), recipe("editorCaches"), recipe("npm"),
      test::contentsRecipe("notes.caches", {"~/notes-caches"}, {.skipRunningApps = true},
                           {notesGuard})};
  // Gives both contexts the same disk access and the same in-use answer, so that the way they were
  // made is the only difference between the scans.
  auto scanOn = [&](ScanContext context) {
    context.fullDiskAccess = true;
    context.inUse = [] { return InUseSnapshot::make({}, {}, false); };
    return Scanner(std::move(context), recipes).scan({}, [] { return false; });
  };

  const std::vector<Finding> eager = scanOn(ScanContext::make(home.home().string(), {}));
  // Remembers the count so far, so that the reads of the deferred scan can be told apart.
  const int eagerReads = reader.processCalls();
  const std::vector<Finding> deferred = scanOn(ScanContext::makeDeferred(home.home().string(), {}));
  // The deferred scan reads the process list exactly once, although several of its recipes depend
  // on it.
  EXPECT_EQ(reader.processCalls(), eagerReads + 1);
  // Has to stop the test on failure, because the loop below uses one index for both lists.
  ASSERT_EQ(deferred.size(), eager.size());
  for (std::size_t i = 0; i < eager.size(); ++i) {
    SCOPED_TRACE(eager[i].recipe.id);
    EXPECT_EQ(test::itemPaths(deferred[i]), test::itemPaths(eager[i]));
    EXPECT_EQ(deferred[i].blockedBy, eager[i].blockedBy);
    EXPECT_EQ(deferred[i].skippedNote, eager[i].skippedNote);
  }
  // Equal results could both be wrong or empty, so from here on the findings are also compared
  // with fixed values.
  EXPECT_EQ(test::itemPaths(deferred[0]),
            std::vector<std::string>{home.path("~/.cache/idle").string()});
  EXPECT_EQ(deferred[0].skippedNote, "1 skipped because the app is open");
  EXPECT_EQ(deferred[1].blockedBy, std::vector<RunningGuard>{RunningGuard::forBundleID(
                                       "com.microsoft.VSCode", "VS Code")});
  EXPECT_EQ(test::itemPaths(deferred[2]),
            std::vector<std::string>{home.path("~/.npm/_cacache").string()});
  EXPECT_EQ(test::itemPaths(deferred[3]),
            std::vector<std::string>{home.path("~/notes-caches/other").string()});
  EXPECT_EQ(deferred[3].blockedBy, std::vector<RunningGuard>{notesGuard});
}

// Browsers keep their caches under names of their own: while one runs, its folder is not
// offered either.
TEST(LinuxCaches, ABrowsersCacheIsSkippedWhileTheBrowserRuns) {
  TempHome home;
  for (const char* name : {"mozilla", "google-chrome", "BraveSoftware", "chromium", "thumbnails"})
    home.file(std::string("~/.cache/") + name + "/f", kPayload);
  test::FakeProcessReader reader;
  // None of these programs is named like its folder: firefox-esr belongs to "mozilla", chrome to
  // "google-chrome" and brave to "BraveSoftware".
  for (const char* program : {"firefox-esr", "chrome", "brave"})
    reader.addRow(
        test::FakeProcessReader::row(100 + static_cast<int>(reader.processes().size()), program));
  platform::ScopedSeam<platform::ProcessReader> scoped(reader);

  Finding caches = Scanner(test::fixtureContext(home.home()), {}).evaluate(recipe("appCaches"));
  // Chromium's folder stays on offer although chrome runs, because the two are different browsers.
  EXPECT_EQ(test::itemPaths(caches),
            (std::vector<std::string>{home.path("~/.cache/chromium").string(),
                                      home.path("~/.cache/thumbnails").string()}));
  EXPECT_EQ(caches.skippedNote, "3 skipped because the app is open");
}

TEST_F(LinuxHome, ACacheARunningProgramHoldsOpenIsPassedOver) {
  // The open file lies several levels down, while the item on offer is the whole "mozilla" folder.
  // One open file must be enough to hold all of it back.
  const fs::path open = home.path("~/.cache/mozilla/firefox/abc.default/cache2/entries/E1");
  // The holder keeps the file open from a separate process and has to stay alive until the
  // evaluation is done.
  const auto holder = test::holding(open);
  ASSERT_GT(holder->pid(), 0);
  ScanContext ctx = context();
  // Captures what is really open on the machine at the time of the call, in place of the empty
  // snapshot of the test above.
  ctx.inUse = [] { return InUseSnapshot::capture(); };
  Scanner scanner(ctx, {});

  Finding caches = scanner.evaluate(recipe("appCaches"));
  EXPECT_EQ(test::itemPaths(caches),
            std::vector<std::string>{home.path("~/.cache/thumbnails").string()});
  // The wording differs from the note for an open application: the folder is held back because of
  // the open file, not because of a process name.
  EXPECT_EQ(caches.skippedNote, "1 left alone because a running process is using it");

  // This process starts after the scanner was made and used once, so the second evaluation must
  // work from a newer capture than the first.
  const auto sandboxed = test::holding(home.path("~/.var/app/org.x.App/cache/y/blob"));
  ASSERT_GT(sandboxed->pid(), 0);
  Finding sandboxedCaches = scanner.evaluate(recipe("containerCaches"));
  // The application's cache held a single entry, so nothing is left to offer and only the note
  // tells why.
  EXPECT_TRUE(sandboxedCaches.items.empty());
  EXPECT_EQ(sandboxedCaches.skippedNote, "1 left alone because a running process is using it");
}

}  // namespace
}  // namespace quillbay
