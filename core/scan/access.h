// Which folders a walk of the disk must leave alone, and whether this process may read
// other applications' private data (Full Disk Access). Stateless: every answer is computed
// afresh from the launch arguments and the given home path. Thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillbay::Access {

// False when the launch arguments hold "--no-fda"; otherwise true, since Linux has no
// per-application privacy gate to probe.
bool hasFullDiskAccess();

// True when the launch arguments hold "--no-prompts" (without Full Disk Access, also keep
// out of the folders that would ask the user for consent).
bool noPrompts();

// The link that opens the Full Disk Access pane of System Settings; built once, shared.
const std::string& settingsURL();

// Folders of other applications' private data: home followed by each of 19 suffixes
// ("/Library/Containers", …), in a fixed order. The home is used exactly as given.
std::vector<std::string> protectedFolders(std::string_view home);
// Folders whose reading asks the user for consent (5 entries: "/Desktop", …).
std::vector<std::string> promptingFolders(std::string_view home);
// Cloud-synced folders (3 entries), never entered with or without permission.
std::vector<std::string> cloudFolders(std::string_view home);

// The folders a walk must not enter: the cloud folders; without Full Disk Access also the
// protected folders, and then the prompting ones too under "--no-prompts".
std::vector<std::string> skippedFolders(std::string_view home);

// True when path equals a skipped folder or lies below one ("folder/…"). Exact,
// case-sensitive text comparison: pass the path in the same form as the home.
bool isSkipped(std::string_view path, std::string_view home);

// The same test against the protected folders only, whatever the permission.
bool isProtected(std::string_view path, std::string_view home);

}  // namespace quillbay::Access
