#include "core/scan/catalog.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "core/platform/linux_locations.h"
#include "core/scan/explanations.h"
#include "core/scan/glob.h"

namespace quillbay::Catalog {
namespace {

// One catalogue row; category and the explanation texts are filled in by buildGroup.
struct Row {
  std::string id;
  std::string title;
  std::string symbol;
  Safety safety = Safety::safe;
  RemovalMethod method = RemovalMethod::delete_;
  RecipeSource source{};
  std::vector<RunningGuard> guards{};
  std::optional<std::string> caveat{};
  bool sizeIsUpperBound = false;
};

constexpr Safety safe = Safety::safe;
constexpr Safety review = Safety::review;
constexpr RemovalMethod del = RemovalMethod::delete_;
constexpr RemovalMethod trash = RemovalMethod::trash;

RecipeSource contents(std::vector<std::string> folders, ContentOptions options = {}) {
  return source::Contents{std::move(folders), std::move(options)};
}

RecipeSource globs(std::vector<std::string> patterns, ContentOptions options = {}) {
  return source::Globs{std::move(patterns), std::move(options)};
}

RecipeSource provider(ProviderID id) {
  return source::Provider{id};
}

RunningGuard app(std::string bundleID, std::string displayName) {
  return RunningGuard::forBundleID(std::move(bundleID), std::move(displayName));
}

RunningGuard process(std::string name, std::string displayName) {
  return RunningGuard::forProcess(std::move(name), std::move(displayName));
}

// The folder or pattern list of a recipe's source; nullptr for a provider.
std::vector<std::string>* sourceStrings(Recipe& recipe) {
  if (auto* contents = std::get_if<source::Contents>(&recipe.source)) return &contents->folders;
  if (auto* globs = std::get_if<source::Globs>(&recipe.source)) return &globs->patterns;
  return nullptr;
}

ContentOptions* sourceOptions(Recipe& recipe) {
  if (auto* contents = std::get_if<source::Contents>(&recipe.source)) return &contents->options;
  if (auto* globs = std::get_if<source::Globs>(&recipe.source)) return &globs->options;
  return nullptr;
}

// The recipe's own folders or patterns stay first; the same tools' Linux folders follow.
void addLinuxTwins(Recipe& recipe) {
  const platform::LinuxTwins* row = platform::linuxTwins(recipe.id);
  std::vector<std::string>* strings = sourceStrings(recipe);
  if (row == nullptr || strings == nullptr) return;
  strings->insert(strings->end(), row->twins.begin(), row->twins.end());
  if (row->skipInUse) sourceOptions(recipe)->skipInUse = true;
  std::vector<std::string>& exclude = sourceOptions(recipe)->exclude;
  exclude.insert(exclude.end(), row->exclude.begin(), row->exclude.end());
}

bool sweepsCacheFolder(const Recipe& recipe) {
  const platform::LinuxTwins* row = platform::linuxTwins(recipe.id);
  return row != nullptr && row->sweepsCacheFolder;
}

// A recipe that sweeps the cache folder leaves out every name there that another recipe
// finds its items in (read off the catalogue, so a new twin is never offered twice), then
// the names the platform knows to keep out. Names already excluded are not repeated.
void keepCacheSweepsOffOthers(std::vector<Recipe>& recipes) {
  std::vector<std::string> names;
  auto add = [&names](const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (Recipe& recipe : recipes) {
    const std::vector<std::string>* strings = sourceStrings(recipe);
    if (strings == nullptr || sweepsCacheFolder(recipe)) continue;
    for (const std::string& pattern : *strings) {
      const std::optional<std::string> inside = platform::insideCacheFolder(pattern);
      if (!inside) continue;
      // The first component of each alternative is the name to leave out; a wildcard in
      // it stays one, as exclusions are name patterns.
      for (const std::string& alternative : Glob::expandBraces(*inside)) {
        if (const std::string name = alternative.substr(0, alternative.find('/')); !name.empty())
          add(name);
      }
    }
  }
  for (const std::string& name : platform::cacheKeepOutNames()) add(name);

  for (Recipe& recipe : recipes) {
    if (!sweepsCacheFolder(recipe)) continue;
    std::vector<std::string>& exclude = sourceOptions(recipe)->exclude;
    for (const std::string& name : names) {
      if (std::find(exclude.begin(), exclude.end(), name) == exclude.end()) exclude.push_back(name);
    }
  }
}

std::vector<Recipe> buildGroup(RecipeCategory category, std::initializer_list<Row> rows) {
  std::vector<Recipe> recipes;
  recipes.reserve(rows.size());
  for (const Row& row : rows) {
    Recipe recipe;
    recipe.id = row.id;
    recipe.title = row.title;
    recipe.symbol = row.symbol;
    recipe.category = category;
    recipe.safety = row.safety;
    // A row without texts stays empty here; the catalogue tests catch it.
    if (const RecipeExplanation* texts = explanationFor(row.id)) {
      recipe.what = texts->what;
      recipe.whySafe = texts->whySafe;
      recipe.cost = texts->cost;
    }
    recipe.source = row.source;
    recipe.guards = row.guards;
    recipe.method = row.method;
    recipe.caveat = row.caveat;
    recipe.sizeIsUpperBound = row.sizeIsUpperBound;
    addLinuxTwins(recipe);
    recipes.push_back(std::move(recipe));
  }
  return recipes;
}

// clang-format off
const std::vector<Recipe>& aiRecipes() {
  static const std::vector<Recipe> list = buildGroup(RecipeCategory::ai, {
    {"ai.caches", "Agent caches & logs", "sparkles", safe, del,
     globs({"~/.claude/shell-snapshots/*", "~/.claude/paste-cache/*", "~/.claude/telemetry/*",
            "~/.claude/statsig/*", "~/.claude/debug/*", "~/.claude/todos/*", "~/.codex/cache/*",
            "~/.codex/log/*", "~/.gemini/tmp/*/logs*",
            "~/Library/Caches/{Codex,com.anthropic.claudefordesktop,com.openai.chat,"
                "com.todesktop.230313mzl4w4u92,com.trae.app}",
            "~/Library/Application Support/{Claude,Trae,Antigravity,Windsurf}/"
                "{Cache,Code Cache,GPUCache,CachedData,DawnGraphiteCache,DawnWebGPUCache,"
                "CachedExtensionVSIXs}",
            "~/Library/Logs/{Claude,Cursor,Trae}"},
           {.olderThanDays = 3}),
     {app("com.anthropic.claudefordesktop", "Claude"), app("com.trae.app", "Trae")}},
    {"ai.leftoverInstalls", "Agent update leftovers", "arrow.down.circle.dotted", safe, del,
     contents({"~/.local/share/claude/versions", "~/.codex/packages/app-server-daemon/releases",
               "~/.claude/downloads"},
              {.keepNewest = 2})},
    {"ai.halfInstalls", "Interrupted runtime installs", "shippingbox.circle", safe, del,
     globs({"~/.cache/codex-runtimes/codex-runtime-install-*"}, {.olderThanDays = 1})},
    {"ai.scratch", "Agent scratch & temp files", "scribble.variable", safe, del,
     globs({"/private/tmp/claude-*/*", "{T}/claude-*", "{T}/codex-*", "{T}/gemini-*"},
           {.olderThanDays = 3, .skipInUse = true})},
    {"ai.testBrowsers", "Test browsers & render leftovers", "macwindow.on.rectangle", safe, del,
     globs({"{T}/playwright_chromiumdev_profile-*", "{T}/playwright_firefoxdev_profile-*",
            "{T}/playwright-artifacts-*", "{T}/puppeteer_dev_chrome_profile-*",
            "{T}/puppeteer_dev_firefox_profile-*", "{T}/puppeteer_dev_profile-*",
            "{T}/.org.chromium.Chromium.*", "{T}/.com.google.Chrome.*",
            "{T}/com.google.chrome.for.testing.*", "{T}/chrome-devtools-mcp-*",
            "{T}/remotion-webpack-bundle-*", "{T}/remotion-v*-assets*", "{T}/lighthouse.*",
            "/private/tmp/playwright*", "/private/tmp/puppeteer*", "/private/tmp/remotion-*"},
           {.olderThanDays = 1, .skipInUse = true})},
    {"ai.orphanSessions", "Sessions from deleted folders",
     "bubble.left.and.exclamationmark.bubble.right", review, del,
     provider(ProviderID::orphanAgentSessions)},
    {"ai.oldSessions", "Old agent transcripts", "text.bubble", review, del,
     // A session folder named by a UUID; split so "??-" is not read as a trigraph.
     globs({"~/.claude/projects/*/*.jsonl",
            "~/.claude/projects/*/????????" "-????" "-????" "-????" "-????????????",
            "~/.codex/sessions/*/*/*", "~/.codex/archived_sessions/*", "~/.gemini/tmp/*/chats/*"},
           {.olderThanDays = 60})},
    {"ai.checkpoints", "Edit checkpoints", "clock.arrow.trianglehead.counterclockwise.rotate.90",
     review, del,
     globs({"~/.claude/file-history/*"}, {.olderThanDays = 14})},
    {"ai.worktrees", "Git worktrees", "arrow.triangle.branch", review, del,
     provider(ProviderID::worktrees)},
    {"ai.agentDownloads", "Agent downloads", "arrow.down.circle", review, trash,
     globs({"~/.grok/downloads/*"}, {.olderThanDays = 14})},
    {"ai.models", "Local models", "brain", review, del,
     provider(ProviderID::localModels)},
    {"ai.otherModels", "Other model downloads", "brain.head.profile", review, del,
     globs({"~/.cache/torch/hub/*", "~/.cache/clip", "~/.cache/whisper"}, {.skipInUse = true})},
    {"ai.browserBuilds", "Browsers for test tools", "macwindow.badge.plus", review, del,
     globs({"~/.cache/puppeteer/*", "~/Library/Caches/ms-playwright/*"}, {.skipInUse = true})},
  });
  return list;
}

const std::vector<Recipe>& developerRecipes() {
  static const std::vector<Recipe> list = buildGroup(RecipeCategory::developer, {
    {"xcode.derived", "Xcode build data", "hammer.fill", safe, del,
     contents({"~/Library/Developer/Xcode/DerivedData"}),
     {process("xcodebuild", "a running xcodebuild")}},
    {"xcode.deviceSupport", "Device support files", "iphone.gen3", safe, del,
     contents({"~/Library/Developer/Xcode/iOS DeviceSupport",
               "~/Library/Developer/Xcode/watchOS DeviceSupport",
               "~/Library/Developer/Xcode/tvOS DeviceSupport",
               "~/Library/Developer/Xcode/visionOS DeviceSupport"})},
    {"xcode.deviceDeltas", "App install deltas", "arrow.triangle.2.circlepath", safe, del,
     globs({"~/Library/Containers/com.apple.CoreDevice.CoreDeviceService/Data/Library/Caches/"
                "AppInstallationBinaryDeltas"})},
    {"sim.unavailable", "Orphaned simulators", "iphone.slash", safe, del,
     provider(ProviderID::unavailableSimulators)},
    {"sim.caches", "Simulator caches", "square.stack", safe, del,
     contents({"~/Library/Developer/CoreSimulator/Caches"}),
     {app("com.apple.iphonesimulator", "Simulator")}},
    {"sim.data", "Simulator app data", "iphone.and.arrow.forward", review, del,
     provider(ProviderID::simulatorData),
     {app("com.apple.iphonesimulator", "Simulator")}},
    {"xcode.archives", "Old Xcode archives", "archivebox", review, trash,
     globs({"~/Library/Developer/Xcode/Archives/*/*.xcarchive"}, {.olderThanDays = 90})},
    {"docker", "Docker leftovers", "shippingbox", safe, del,
     provider(ProviderID::docker)},
    {"docker.images", "Unused Docker images", "shippingbox.circle", review, del,
     provider(ProviderID::dockerImages)},
    {"podman", "Podman leftovers", "shippingbox.and.arrow.backward.fill", safe, del,
     provider(ProviderID::podman)},
    {"vmDownloads", "Virtual machine downloads", "externaldrive.badge.icloud", safe, del,
     globs({"~/Library/Caches/lima/download/*", "~/Library/Caches/colima/*",
            "~/.local/share/containers/podman/machine/*/cache/*"},
           {.olderThanDays = 7})},
    {"conda", "Conda package cache", "cube.box", safe, del,
     provider(ProviderID::conda)},
    {"homebrew", "Homebrew downloads", "mug", safe, del,
     provider(ProviderID::homebrew)},
    {"npm", "npm cache", "shippingbox.circle", safe, del,
     globs({"~/.npm/_cacache", "~/.npm/_npx"})},
    {"pnpm", "pnpm store", "shippingbox.circle.fill", safe, del,
     provider(ProviderID::pnpm), /*guards=*/{}, /*caveat=*/{}, /*sizeIsUpperBound=*/true},
    {"langCaches", "Language package caches", "curlybraces", safe, del,
     globs({"~/Library/Caches/pip", "~/.cache/pip", "~/.cache/uv", "~/Library/Caches/Yarn",
            "~/Library/Caches/CocoaPods", "~/.cargo/registry/cache", "~/.bun/install/cache",
            "~/Library/Caches/go-build", "~/Library/Caches/node-gyp", "~/.cache/pre-commit",
            "~/Library/Caches/JetBrains", "~/Library/Caches/Google/AndroidStudio*"})},
    {"editorCaches", "Editor caches", "chevron.left.forwardslash.chevron.right", safe, del,
     globs({"~/Library/Application Support/Code/Cache",
            "~/Library/Application Support/Code/CachedData",
            "~/Library/Application Support/Code/CachedExtensionVSIXs",
            "~/Library/Application Support/Code/Code Cache",
            "~/Library/Application Support/Cursor/Cache",
            "~/Library/Application Support/Cursor/CachedData",
            "~/Library/Application Support/Cursor/Code Cache",
            "~/Library/Application Support/Cursor/CachedExtensionVSIXs"}),
     {app("com.microsoft.VSCode", "VS Code"), app("com.todesktop.230313mzl4w4u92", "Cursor")}},
  });
  return list;
}

const std::vector<Recipe>& appsRecipes() {
  static const std::vector<Recipe> list = buildGroup(RecipeCategory::apps, {
    {"apps.orphans", "Leftovers of deleted apps", "app.dashed", review, trash,
     provider(ProviderID::orphanAppData)},
    {"appCaches", "App caches", "square.stack.3d.down.right", safe, del,
     contents({"~/Library/Caches"},
              {.exclude = {"com.apple.*", "CloudKit", "Homebrew", "pip", "Yarn", "CocoaPods",
                           "go-build", "node-gyp", "JetBrains", "ms-playwright", "Google",
                           "FamilyCircle", "GeoServices"},
               .skipRunningApps = true})},
    {"containerCaches", "Sandboxed app caches", "shippingbox.and.arrow.backward", safe, del,
     globs({"~/Library/Containers/*/Data/Library/Caches"},
           {.exclude = {"com.apple.*", "com.docker.docker"}, .skipRunningApps = true})},
    {"updateLeftovers", "App update leftovers", "arrow.down.app", safe, del,
     globs({"~/Library/Caches/*/org.sparkle-project.Sparkle",
            "~/Library/Application Support/Google/GoogleUpdater/crx_cache",
            "~/Library/Application Support/Microsoft/MAU2.0/"
                "Microsoft AutoUpdate.app/Contents/Downloads"})},
    {"browserClones", "Browser update clones", "globe", safe, del,
     globs({"{X}/com.google.Chrome.code_sign_clone/*",
            "{X}/com.microsoft.edgemac.code_sign_clone/*",
            "{X}/com.brave.Browser.code_sign_clone/*",
            "{X}/company.thebrowser.Browser.code_sign_clone/*"}),
     {app("com.google.Chrome", "Chrome"), app("com.microsoft.edgemac", "Edge"),
      app("com.brave.Browser", "Brave"), app("company.thebrowser.Browser", "Arc")},
     "These share disk blocks with the browser itself, so the real space freed is usually far "
     "smaller than the size shown."},
    {"logs", "Logs & crash reports", "doc.text.magnifyingglass", safe, del,
     contents({"~/Library/Logs", "~/Library/Logs/DiagnosticReports"},
              {.exclude = {"DiagnosticReports"}, .olderThanDays = 7})},
  });
  return list;
}

const std::vector<Recipe>& filesRecipes() {
  static const std::vector<Recipe> list = buildGroup(RecipeCategory::files, {
    {"installers", "Old installers", "externaldrive.badge.xmark", review, trash,
     globs({"~/Downloads/*.dmg", "~/Downloads/*.pkg", "~/Downloads/*.mpkg", "~/Downloads/*.xip",
            "~/Downloads/*.iso"},
           {.olderThanDays = 30})},
    {"apple.ipsw", "iPhone & iPad software files", "iphone.gen3.badge.exclamationmark", review,
     trash,
     globs({"~/Library/iTunes/iPhone Software Updates/*.ipsw",
            "~/Library/iTunes/iPad Software Updates/*.ipsw",
            "~/Library/iTunes/iPod Software Updates/*.ipsw", "~/Downloads/*.ipsw"})},
    {"apple.macosInstallers", "macOS installers", "arrow.down.app", review, trash,
     globs({"/Applications/Install macOS *.app"})},
    {"apple.mailDownloads", "Mail attachment copies", "paperclip", review, trash,
     contents({"~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads"},
              {.olderThanDays = 30}),
     {app("com.apple.mail", "Mail")}},
    {"trash", "Trash", "trash", review, del,
     contents({"~/.Trash"})},
  });
  return list;
}
// clang-format on

}  // namespace

const std::vector<Recipe>& all() {
  // Function-local statics give the thread-safe one-time build.
  static const std::vector<Recipe> list = [] {
    std::vector<Recipe> recipes;
    for (const auto* group : {&aiRecipes(), &developerRecipes(), &appsRecipes(), &filesRecipes()}) {
      recipes.insert(recipes.end(), group->begin(), group->end());
    }
    // Needs every group, so it runs on the whole list rather than inside one.
    keepCacheSweepsOffOthers(recipes);
    return recipes;
  }();
  return list;
}

const Recipe* find(std::string_view id) {
  for (const Recipe& recipe : all()) {
    if (recipe.id == id) return &recipe;
  }
  return nullptr;
}

}  // namespace quillbay::Catalog
