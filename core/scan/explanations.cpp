/*
 * Holds a fixed table of user texts, one row per recipe id, and finds a row by that id for the
 * code that shows it. The table is constexpr and its views point at string literals, so it needs
 * no set-up at run time and a lookup is possible even while other statics are being initialised. A
 * lookup reads the rows and hands out a pointer into the table itself, so no text is copied and
 * nobody has to free anything. All four parts of a row have the same type and are filled by
 * position: id, what, whySafe, cost. Two texts swapped, or one left out, still compile.
 */
#include "core/scan/explanations.h"

#include <array>

namespace quillbay {
namespace {

// User texts, in catalogue order. Inner ASCII quotes and backticks are part of the texts.
constexpr std::array kExplanations = std::to_array<RecipeExplanation>({
    {"ai.caches",
     "Shell snapshots, paste caches, debug logs and telemetry left by Claude Code, Codex, Gemini "
     "CLI and AI desktop apps.",
     "Scratch state each tool recreates; older-than-a-few-days only, so live sessions keep theirs.",
     "Nothing you'd notice."},
    {"ai.leftoverInstalls",
     "Old Claude Code and Codex builds, half-finished runtime installs, and downloaded installers "
     "the tools no longer run.",
     "Each tool runs its newest version; the two most recent of each are always kept.",
     "You can't roll back to those exact builds."},
    {"ai.halfInstalls", "Temporary folders from Codex runtime installs that never finished.",
     "Abandoned install staging; the working runtime lives elsewhere.", "Nothing."},
    {"ai.scratch",
     "Scratchpads and temp folders agents create while working, older than three days.",
     "Throwaway working space; finished sessions never read it again.",
     "Intermediate files from old sessions are gone."},
    {"ai.testBrowsers",
     "Browser profiles and render bundles that Playwright, Puppeteer, Remotion and agents leave in "
     "temp, untouched for a day.",
     "Each run makes a fresh one and never opens an old one again. Anything a running process "
     "still uses is left alone.",
     "Nothing — your own browser profile is never in temp."},
    {"ai.orphanSessions",
     "Agent transcripts whose working folder no longer exists (temp dirs, deleted clones).",
     "A session can only be resumed from its folder, and that folder is provably gone — folders on "
     "unplugged drives or ones Quillbay can't read are left alone. Agent memory is always kept.",
     "Those transcripts can't be searched later."},
    {"ai.oldSessions",
     "Claude Code, Codex and Gemini conversation logs untouched for 60 days. Agent memory files "
     "are never included.",
     "Plain history; your code and the agents' memory don't depend on them.",
     "Those conversations can no longer be resumed or searched."},
    {"ai.checkpoints", "File snapshots agents keep so edits can be rewound, older than 14 days.",
     "Only used to undo an agent's edits within that old session.",
     "You can't rewind those old sessions."},
    {"ai.worktrees",
     "Extra checkouts that you or your agents made for parallel branches, in your projects and "
     "agent folders.",
     "Only worktrees with nothing uncommitted are offered, and git removes them itself — it "
     "refuses one that changed since the scan. Locked, open or changed worktrees are kept.",
     "Only the folder goes. The branch and every commit stay in the repository; `git worktree add` "
     "brings it back."},
    {"ai.agentDownloads", "Files agents downloaded while working, untouched for 14 days.",
     "Fetched for a task that has finished. Moved to the Trash, so you can put anything back.",
     "Nothing, unless you meant to keep one."},
    {"ai.models", "Models downloaded by Ollama, Hugging Face and LM Studio — one row per model.",
     "Each tool downloads a model again when you next use it. Sizes count files shared between "
     "models once, so each number is what removing that model frees. A model loaded right now is "
     "kept.",
     "Can be many GB to download again."},
    {"ai.otherModels", "Weights cached by Torch Hub, CLIP and Whisper.",
     "Each library downloads them again on demand.",
     "A download the next time a script needs them."},
    {"ai.browserBuilds",
     "Chromium, Firefox and WebKit builds that Playwright and Puppeteer download for agents and "
     "tests.",
     "The tool downloads its browser again the next time a test needs it.",
     "A few hundred MB to download per browser."},
    {"xcode.derived",
     "Intermediate build products and indexes Xcode keeps per project (DerivedData).",
     "Xcode rebuilds it on the next build.", "The next build and indexing take longer."},
    {"xcode.deviceSupport",
     "Debug symbols copied from every iPhone, iPad and Watch you ever plugged in.",
     "Xcode copies them again the next time that device connects.",
     "A few minutes of \"Preparing device\" the next time you debug on it."},
    {"xcode.deviceDeltas",
     "Stashed copies of apps Xcode installed on your devices, kept to speed up reinstalls.",
     "Only used to make the next install incremental.",
     "The next install to a device copies the full app."},
    {"sim.unavailable",
     "Simulators whose iOS version is no longer installed. They can never boot again.",
     "They're unusable; Xcode's own `simctl delete unavailable` removes them.", "Nothing."},
    {"sim.caches", "Shared caches the simulator builds for each runtime.",
     "Rebuilt when a simulator next boots.", "The first simulator boot is slower."},
    {"sim.data",
     "Apps, photos and test data installed inside each simulator. Erasing keeps the simulator "
     "itself.",
     "Equivalent to \"Erase All Content and Settings\" on a test device.",
     "Test apps and logged-in test accounts on that simulator are gone."},
    {"xcode.archives", "Archived app builds older than 90 days in Xcode's Organizer.",
     "Only needed to read crash reports from those exact versions.",
     "Crash logs from those versions can't be symbolicated. Moved to the Trash."},
    {"docker",
     "Docker's build cache and caches of buildx builders that no longer exist. On Docker "
     "Desktop its disk image is compacted afterwards so the system actually gets the space back "
     "(this may fetch Docker's tiny 4 MB alpine image once).",
     "Only build caches: images, containers and named volumes are never touched. Runs against the "
     "exact local engine that was scanned.",
     "The next docker build re-creates layers it needs."},
    {"docker.images",
     "Images no container (running or stopped) uses, on this computer's Docker engine.",
     "Pulled images can be pulled again. Images you built yourself may only exist here — check "
     "before removing.",
     "Removed for good (Docker has no Trash). Pulled images download again when needed."},
    {"podman", "Container images no container uses, measured by Podman itself.",
     "Uses `podman image prune -a`: running and stopped containers, and all volumes, are left "
     "alone.",
     "Images are pulled again when you next need them."},
    {"vmDownloads", "OS images Lima, Colima and Podman downloaded to create virtual machines.",
     "Existing machines already have their own disk; these are only copies kept for creating new "
     "ones.",
     "Creating a new machine downloads the image again."},
    {"conda", "Downloaded tarballs and extracted packages no environment links to.",
     "Uses conda's own `conda clean --all`; environments are untouched.",
     "Re-downloads if you reinstall those exact versions."},
    {"homebrew", "Old formula versions and cached bottle downloads.",
     "Uses `brew cleanup`; installed formulae are untouched.",
     "Re-downloads if you reinstall an old version."},
    {"npm", "npm's content-addressed download cache.",
     "npm refills it from the registry as needed.", "Next installs download again."},
    {"pnpm", "Packages in pnpm's global store that no project references.",
     "Uses `pnpm store prune`, which keeps everything still linked.",
     "Nothing for existing projects."},
    {"langCaches", "Download caches for pip, uv, Yarn, CocoaPods, Cargo, Bun and Go builds.",
     "Each tool re-downloads what it needs.", "Slower first install afterwards."},
    {"editorCaches",
     "Electron caches of VS Code, Cursor and similar editors (not settings or extensions).",
     "Rebuilt on next launch.", "The first launch is a little slower."},
    {"apps.orphans", "Settings, caches and support folders of apps that are no longer installed.",
     "Kept only when no installed app from the same developer exists, nothing is running, and it's "
     "untouched for 30 days.",
     "If you reinstall the app, it starts fresh. Moved to the Trash."},
    {"appCaches", "Caches apps keep in ~/.cache. Apps that are open right now are skipped.",
     "Apps rebuild caches as needed; caches another row covers are left to that row.",
     "Some apps start a bit slower the first time."},
    {"containerCaches", "Caches inside Flatpak and Snap apps' own folders. Open apps are skipped.",
     "Only each app's cache folder is touched, never documents or databases.",
     "Those apps re-download thumbnails and similar data."},
    {"updateLeftovers",
     "Installers that apps' auto-updaters downloaded and left behind after updating.",
     "The update is already installed; these are copies of it.", "Nothing."},
    {"browserClones", "Copies Chrome-family browsers make of themselves to verify updates.",
     "Temporary verification copies; the browser recreates one when it needs it.", "Nothing."},
    {"logs", "App logs and diagnostic reports older than a week.",
     "Only useful for debugging past problems.",
     "Old crash reports are no longer available to send."},
    {"installers", "Disk images and installer packages in Downloads older than 30 days.",
     "Once an app is installed the installer is just a copy.",
     "Moved to the Trash, so you can still put them back."},
    {"apple.ipsw",
     "Full iOS / iPadOS restore images (.ipsw) downloaded to update or restore a device.",
     "A fresh one is downloaded whenever a device needs it.",
     "The next device restore downloads it again (several GB)."},
    {"apple.macosInstallers",
     "“Install macOS …” apps left in Applications after an upgrade (12–15 GB each).",
     "They're only needed to install macOS again; the App Store or Software Update has them any "
     "time.",
     "Moved to the Trash. Keep one if you make bootable USB installers."},
    {"apple.mailDownloads", "Copies Mail saves when you open an attachment, older than 30 days.",
     "The original stays in the email; Mail makes a new copy if you open it again.",
     "Moved to the Trash, so you can still put them back."},
    {"trash", "Everything currently in your Trash.", "You already chose to throw these away.",
     "This can't be undone."},
});

}  // namespace

// Finds the row with a linear scan from the top and returns its address inside the table. The
// argument is only read during the call and the result doesn't refer to it, so a view of a
// temporary string is fine here. "trash" is the last row, so finding it compares the id with every
// row before it; an unknown id costs the same full pass. Two lookups of one id give the same
// pointer. The texts contain characters outside ASCII, such as long dashes and curly quotes, so a
// view's size() is not the number of characters a reader sees.
const RecipeExplanation* explanationFor(std::string_view recipeId) {
  // The reference matters: with a plain `auto`, entry would be a copy that lives for one turn of
  // the loop, and the address returned below would dangle. Rows are tried in the order they are
  // written, and the array takes its length from the list, so a new row is found without a count
  // to update here. Position has no effect on which id is found as long as ids stay unique, and
  // rows need not be sorted. If an id were entered twice, the first row would win and the second
  // could not be reached through this function.
  for (const auto& entry : kExplanations) {
    // Comparing two string views compares length and bytes, so the match is exact and
    // case-sensitive, with no prefix or wildcard rule. "docker" stops at its own row and doesn't
    // pick up "docker.images", although one begins with the other; "Docker" or "ai" match nothing.
    // For "ai.halfInstalls" the loop passes "ai.caches" and "ai.leftoverInstalls" and returns the
    // address of the third element, index 2. The dots in ids have no meaning here: they are
    // ordinary characters. Renaming an id in the table therefore makes lookups by the old spelling
    // miss, and the compiler can't notice it.
    if (entry.id == recipeId) return &entry;
  }
  // Reached only after every row has been compared without a match. An empty id ends here too,
  // because no row has an empty one. There is no placeholder row and no exception, so a miss shows
  // only in the pointer, and a caller must test it before reading a text unless it knows that the
  // id is in the table. A row that was found but has an empty text is a different case: it gives a
  // valid pointer with an empty view in that field.
  return nullptr;
}

}  // namespace quillbay
