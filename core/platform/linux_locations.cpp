#include "core/platform/linux_locations.h"

#include <cstdlib>
#include <map>

#include "core/platform/paths.h"
#include "core/platform/text.h"

namespace quillbay::platform {
namespace {

// The Electron cache folders the macOS rows name below Application Support.
constexpr std::string_view kElectronCaches =
    "{Cache,Code Cache,GPUCache,CachedData,DawnGraphiteCache,DawnWebGPUCache,"
    "CachedExtensionVSIXs}";
constexpr std::string_view kEditorCaches = "{Cache,CachedData,CachedExtensionVSIXs,Code Cache}";

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out += part;
  return out;
}

std::vector<LinuxTwins> buildTable() {
  const std::string cache(kCacheHomePlaceholder);
  const std::string config(kConfigHomePlaceholder);
  // Only locations the tools' own documentation, source or issue threads confirm; a
  // guessed folder could hold something that is not cache.
  return {
      {"ai.caches",
       {// Some Claude Code builds moved ~/.claude below the config folder.
        config + "/claude/{shell-snapshots,paste-cache,telemetry,statsig,debug,todos}/*",
        // The ChatGPT desktop app is the Codex Electron app here; Cursor's AppImage updater.
        cache + "/{Codex,cursor-updater}",
        // Electron keeps userData (caches included) below the config folder on Linux.
        cat({config, "/{Claude,Trae,Trae CN,Antigravity,Antigravity IDE,Windsurf}/",
             kElectronCaches}),
        config + "/{Claude,Cursor,Trae}/logs", cache + "/claude-desktop-debian/launcher.log"}},
      {"ai.testBrowsers",
       // The tools use os.tmpdir(); these are the macOS "/private/tmp" rows.
       {"/tmp/playwright*", "/tmp/puppeteer*", "/tmp/remotion-*"}},
      {"ai.oldSessions",
       {config + "/claude/projects/*/*.jsonl",
        // A session folder named by a UUID; split so "??-" is not read as a trigraph.
        config + "/claude/projects/*/????????"
                 "-????"
                 "-????"
                 "-????"
                 "-????????????"}},
      {"ai.checkpoints", {config + "/claude/file-history/*"}},
      {"ai.browserBuilds", {cache + "/ms-playwright/*"}},
      {"vmDownloads", {cache + "/lima/download/*", cache + "/colima/*"}},
      {"langCaches",
       {cache + "/pip", cache + "/uv", cache + "/yarn", cache + "/go-build", cache + "/node-gyp",
        // An IntelliJ-based IDE's system folder also holds what it does not rebuild: the
        // local history of edits, saved task contexts, workspace state, profiler snapshots
        // and test history. Its other entries are offered one by one.
        cache + "/JetBrains/*/*", cache + "/Google/AndroidStudio*/*"},
       /*sweepsCacheFolder=*/false,
       /*skipInUse=*/false,
       /*exclude=*/{"LocalHistory", "tasks", "workspace", "snapshots", "testHistory"}},
      {"editorCaches",
       {cat({config, "/{Code,Cursor}/", kEditorCaches}),
        cat({"~/.var/app/com.visualstudio.code/config/Code/", kEditorCaches})}},
      {"appCaches", {cache}, /*sweepsCacheFolder=*/true, /*skipInUse=*/true},
      {"containerCaches",
       // Flatpak's and Snap's per-application cache folders. A snap's "current" is a link
       // to its newest revision, so revisions are matched by number to list each once.
       {"~/.var/app/*/cache/*", "~/snap/*/[0-9]*/.cache/*", "~/snap/*/x[0-9]*/.cache/*",
        "~/snap/*/common/.cache/*"},
       /*sweepsCacheFolder=*/true,
       /*skipInUse=*/true},
      // Linux applications update through the package manager; electron-updater's pending
      // AppImage downloads are the nearest thing.
      {"updateLeftovers", {cache + "/*-updater/pending"}},
      // Not AppImages: one in Downloads is often the installed program itself.
      {"installers",
       {"~/Downloads/*.deb", "~/Downloads/*.rpm", "~/Downloads/*.flatpak",
        "~/Downloads/*.flatpakref", "~/Downloads/*.snap", "~/Downloads/*.run"}},
  };
}

// An XDG folder: the variable's value when it is absolute, else `fallback` below home. A
// value that is home itself or holds it is taken for a mistake: a cache sweep there would
// offer the user's own folders.
std::string xdgFolder(const char* variable, std::string_view home, std::string_view fallback) {
  const std::string below = (home == "/" ? std::string() : std::string(home)) + "/";
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') {
    const std::string folder = normalized(value).string();
    const bool holdsHome = folder == "/" || below.starts_with(folder + "/");
    if (!holdsHome) return folder;
  }
  return below + std::string(fallback);
}

// The tool's folder named by `variable`, when it is an absolute path other than "/".
std::optional<std::string> agentFolderOverride(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  std::string folder = normalized(value).string();
  if (folder == "/") return std::nullopt;
  return folder;
}

std::string agentFolder(const char* variable, std::string_view home, std::string_view name) {
  if (std::optional<std::string> folder = agentFolderOverride(variable)) return *folder;
  return (home == "/" ? std::string() : std::string(home)) + "/" + std::string(name);
}

}  // namespace

const std::vector<LinuxTwins>& linuxTwinTable() {
  static const std::vector<LinuxTwins> table = buildTable();
  return table;
}

const LinuxTwins* linuxTwins(std::string_view recipeID) {
  for (const LinuxTwins& row : linuxTwinTable()) {
    if (row.recipeID == recipeID) return &row;
  }
  return nullptr;
}

const std::vector<std::string>& cacheKeepOutNames() {
  static const std::vector<std::string> names = {
      // Owned by providers: Homebrew's downloads, pnpm's metadata, Hugging Face's hub (with
      // the login token beside it) and LM Studio's old model folder.
      "Homebrew", "pnpm", "huggingface", "lm-studio",
      // Large model downloads that only their tools should remove.
      "llama.cpp", "gpt4all",
      // Not only cache: Poetry's virtual environments, Xfce's saved sessions, GNOME's search
      // databases (also an app's private one), Bazel's build outputs and running server.
      "pypoetry", "sessions", "tracker", "tracker3", "org.gnome.Books", "bazel"};
  return names;
}

const std::vector<std::string>& linuxExecutableNames(std::string_view bundleID) {
  static const std::map<std::string, std::vector<std::string>, std::less<>> names = {
      {"com.anthropic.claudefordesktop", {"claude-desktop"}},
      {"com.openai.chat", {"ChatGPT"}},
      {"com.todesktop.230313mzl4w4u92", {"cursor"}},
      {"com.microsoft.VSCode", {"code"}},
      {"ai.elementlabs.lmstudio", {"lm-studio"}},
      {"com.exafunction.windsurf", {"windsurf"}},
      {"com.google.Chrome", {"chrome"}},
      {"com.microsoft.edgemac", {"msedge"}},
      {"com.brave.Browser", {"brave"}},
      {"org.mozilla.firefox", {"firefox", "firefox-esr"}},
  };
  static const std::vector<std::string> none;
  const auto it = names.find(bundleID);
  return it == names.end() ? none : it->second;
}

const std::vector<ProgramCache>& programCacheTable() {
  // The browsers' names are those of linuxExecutableNames, plus the launchers' names some
  // distributions give the same programs.
  static const std::vector<ProgramCache> table = {
      {"mozilla", {"firefox", "firefox-esr", "firefox-bin"}},
      {"google-chrome", {"chrome", "google-chrome"}},
      {"google-chrome-beta", {"chrome", "google-chrome-beta"}},
      {"google-chrome-unstable", {"chrome", "google-chrome-unstable"}},
      {"chromium", {"chromium", "chromium-browser"}},
      {"BraveSoftware", {"brave", "brave-browser"}},
      {"microsoft-edge", {"msedge", "microsoft-edge"}},
      {"microsoft-edge-beta", {"msedge", "microsoft-edge-beta"}},
      {"microsoft-edge-dev", {"msedge", "microsoft-edge-dev"}},
      {"vivaldi", {"vivaldi-bin", "vivaldi"}},
      {"claude-cli-nodejs", {"claude"}},
  };
  return table;
}

std::string expandXdgFolders(std::string_view text, std::string_view home) {
  std::string out(text);
  if (out.find(kCacheHomePlaceholder) != std::string::npos)
    out = replacingAll(std::move(out), kCacheHomePlaceholder,
                       xdgFolder("XDG_CACHE_HOME", home, ".cache"));
  if (out.find(kConfigHomePlaceholder) != std::string::npos)
    out = replacingAll(std::move(out), kConfigHomePlaceholder,
                       xdgFolder("XDG_CONFIG_HOME", home, ".config"));
  return out;
}

std::string claudeFolder(std::string_view home) {
  return agentFolder("CLAUDE_CONFIG_DIR", home, ".claude");
}

std::string codexFolder(std::string_view home) {
  return agentFolder("CODEX_HOME", home, ".codex");
}

std::string expandAgentFolders(std::string_view text) {
  struct Tool {
    std::string_view prefix;
    const char* variable;
  };
  for (const Tool& tool :
       {Tool{"~/.claude", "CLAUDE_CONFIG_DIR"}, Tool{"~/.codex", "CODEX_HOME"}}) {
    if (!text.starts_with(tool.prefix)) continue;
    if (text.size() > tool.prefix.size() && text[tool.prefix.size()] != '/') continue;
    const std::optional<std::string> folder = agentFolderOverride(tool.variable);
    if (!folder) break;
    return *folder + std::string(text.substr(tool.prefix.size()));
  }
  return std::string(text);
}

std::optional<std::string> insideCacheFolder(std::string_view pattern) {
  for (const std::string& prefix :
       {std::string(kCacheHomePlaceholder) + "/", std::string("~/.cache/")}) {
    if (pattern.starts_with(prefix) && pattern.size() > prefix.size())
      return std::string(pattern.substr(prefix.size()));
  }
  return std::nullopt;
}

}  // namespace quillbay::platform
