/*
 * Finds an item's project by trying a fixed series of clues, from its recipe and token to the
 * shape of its path. Most clues yield an encoded folder name, which resolved() turns into a
 * working folder through the Index, so the Index must be filled first. File-history paths take one
 * step more, from session to encoded folder. Rollout files skip the Index and have their own head
 * read.
 */
#include "core/sessions/project_attribution.h"

#include <algorithm>

#include "core/platform/file_head.h"
#include "core/platform/folder_listing.h"
#include "core/platform/linux_locations.h"
#include "core/platform/number_characters.h"
#include "core/platform/path_text.h"
#include "core/platform/text.h"
#include "core/platform/text_match.h"
#include "core/scan/project_folder.h"

namespace quillbay::ProjectAttribution {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kTranscriptHeadBytes = 16384;
constexpr std::string_view kTranscriptExtension = ".jsonl";

using Components = std::vector<std::string_view>;

// The recorded working folder of an encoded folder, else its unresolved form "~<encoded>".
std::string resolved(const Index& index, std::string_view encoded) {
  const auto found = index.cwdByEncoded.find(std::string(encoded));
  if (found != index.cwdByEncoded.end()) return found->second;
  return "~" + std::string(encoded);
}

// Where `name` first occurs, when it is preceded by ".claude" and followed by a component.
std::optional<std::size_t> claudeFolderAt(const Components& parts, std::string_view name) {
  const auto first = std::find(parts.begin(), parts.end(), name);
  if (first == parts.end()) return std::nullopt;
  const auto at = static_cast<std::size_t>(first - parts.begin());
  // The test for 0 comes first because parts[at - 1] would otherwise read before the vector. The
  // last test guarantees the following component, which project() reads without checking again.
  if (at == 0 || parts[at - 1] != ".claude" || at + 1 >= parts.size()) return std::nullopt;
  return at;
}

// Claude Code's temporary folder is "claude-" and the user's number (claude-1000).
bool isClaudeTempFolder(std::string_view name) {
  constexpr std::string_view kPrefix = "claude-";
  return name.starts_with(kPrefix) &&
         platform::consistsOfNumberCharacters(name.substr(kPrefix.size()));
}

}  // namespace

Index::Index(const std::vector<Finding>& findings) {
  const auto enter = [this](const FindingItem& item) {
    if (!item.url) return;
    const std::string path = *item.url;
    // The parts are views into the local path, so it has to outlive the loop.
    for (std::string_view part : platform::splitDroppingEmpty(path, '/')) {
      if (!part.starts_with("-Users-")) continue;
      // Replaced in a copy because the unchanged part is still needed as the key: "-Users-me-app"
      // is stored with "/Users/me/app".
      std::string folder(part);
      std::replace(folder.begin(), folder.end(), '-', '/');
      cwdByEncoded[std::string(part)] = std::move(folder);
      return;
    }
  };
  for (const Finding& finding : findings) {
    for (const FindingItem& item : finding.items) enter(item);
    for (const FindingItem& item : finding.kept) enter(item);
  }
}

Index Index::build(std::string_view home) {
  Index index;
  const std::string projects = platform::claudeFolder(home) + "/projects";
  for (const std::string& encoded : platform::listNames(projects)) {
    if (!encoded.starts_with("-")) continue;
    const std::string folder = platform::joined(projects, encoded);
    // A folder without a recorded working folder gets no entry here, and resolved() later answers
    // "~" and its name. Its sessions are still entered below, so file-history items can reach that
    // same answer.
    if (auto cwd = projectFolder(folder))
      index.cwdByEncoded[encoded] = std::move(*cwd);
    for (const std::string& name : platform::listNames(folder)) {
      if (!name.ends_with(kTranscriptExtension)) continue;
      // "abc.jsonl" in "-home-me-app" is entered as "abc" -> "-home-me-app". Assignment
      // overwrites, so a repeated session id takes the later folder.
      index.encodedBySession[name.substr(0, name.size() - kTranscriptExtension.size())] = encoded;
    }
  }
  return index;
}

std::optional<std::string> project(const FindingItem& item, std::string_view recipe,
                                   const Index& index) {
  if (recipe == "ai.worktrees") return item.token;  // the main checkout's folder
  // An orphaned-session item without a token is not given up: it falls through to the path rules
  // below.
  if (recipe == "ai.orphanSessions" && item.token)
    return resolved(index, platform::lastComponent(*item.token));
  if (!item.url) return std::nullopt;

  // Rewritten before splitting, since the rules below look for the literal names ".claude" and
  // "/.codex/sessions/", which a moved folder need not contain.
  const std::string path = withUsualAgentFolders(*item.url);
  const Components parts = platform::splitDroppingEmpty(path, '/');

  // ~/.claude/projects/<encoded>/…
  if (const auto at = claudeFolderAt(parts, "projects")) return resolved(index, parts[*at + 1]);

  // ~/.claude/file-history/<session>/…: an unknown session ends the search.
  if (const auto at = claudeFolderAt(parts, "file-history")) {
    const auto session = index.encodedBySession.find(std::string(parts[*at + 1]));
    if (session == index.encodedBySession.end()) return std::nullopt;
    return resolved(index, session->second);
  }

  // <temporary folder>/claude-<uid>/<encoded>/…
  const auto temp = std::find_if(parts.begin(), parts.end(), isClaudeTempFolder);
  // For "/tmp/claude-1000/-home-me-app/x" the component after "claude-1000" is looked up. The end
  // test must precede the dereference, as the temporary folder may be the last component.
  if (temp != parts.end() && temp + 1 != parts.end() && (temp + 1)->starts_with("-"))
    return resolved(index, *(temp + 1));

  // The rewritten path only decides whether this is a rollout file. Reading uses the stored
  // location, because the rewritten one need not exist on disk.
  if (path.find("/.codex/sessions/") != std::string::npos && path.ends_with(kTranscriptExtension))
    return transcriptCwd(*item.url);
  return std::nullopt;
}

// With "/" for home an unmoved folder maps onto itself.
std::string withUsualAgentFolders(const std::string& path) {
  for (const auto& [folder, usual] : {std::pair{platform::claudeFolder("/"), "/.claude"},
                                      std::pair{platform::codexFolder("/"), "/.codex"}}) {
    // The added "/" keeps a sibling from matching: with the folder at "/data/cl",
    // "/data/cl/projects/x" becomes "/.claude/projects/x", while "/data/cl-old/x" stays as it is.
    // The substring starts at that slash, so none is lost or doubled.
    if (path.starts_with(folder + "/")) return usual + path.substr(folder.size());
  }
  return path;
}

std::optional<std::string> transcriptCwd(const fs::path& path) {
  const std::optional<std::string> head = platform::readTextHead(path, kTranscriptHeadBytes);
  if (!head) return std::nullopt;
  // Older rollouts carry the folder in an environment block; newer ones as a JSON key.
  std::optional<std::string_view> cwd = platform::firstEnclosed(*head, "<cwd>", "</cwd>");
  if (!cwd) cwd = platform::firstEnclosed(*head, "\"cwd\":\"", "\"");
  if (!cwd) return std::nullopt;
  // The match is a view into head, so its text is copied out before head is destroyed. JSON allows
  // "/" to be written as "\/", hence the replacement.
  return platform::replacingAll(std::string(*cwd), "\\/", "/");
}

std::string shortName(std::string_view encoded) {
  const std::vector<std::string_view> pieces = platform::splitDroppingEmpty(encoded, '-');
  // The size is unsigned, so subtracting 2 from a shorter list would wrap around. "-home-me-app"
  // has three pieces, starts at 1 and gives "me-app"; "-home" starts at 0 and gives "home".
  const std::size_t from = pieces.size() > 2 ? pieces.size() - 2 : 0;
  std::string name;
  for (std::size_t i = from; i < pieces.size(); ++i) {
    if (!name.empty()) name += '-';
    name += pieces[i];
  }
  return name;
}

}  // namespace quillbay::ProjectAttribution
