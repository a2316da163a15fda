// ScanContext: what a scan knows about the machine at the moment it starts — the home
// folder, the per-user "X" folder, the running applications, the clock, whether Full Disk
// Access is granted, the test for files in use, and the lookup of cleanup providers. A plain
// value, copied freely between threads; the inUse and providers callbacks must be safe to
// call from several threads at once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/platform/proc.h"
#include "core/scan/in_use_snapshot.h"
#include "core/scan/item_labels.h"
#include "core/scan/scan_memo.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

class CleanupProvider;

// A fresh provider for a ProviderID, or null when none serves it. Scan and clean receive it
// in their context because the providers sit above them; the tool connects the factory.
using ProviderLookup = std::function<std::unique_ptr<CleanupProvider>(ProviderID)>;

struct ScanContext {
  std::string home;                        // stored as given, no trailing "/"
  std::string perUserX;                    // replaces "{X}" in recipe strings
  std::set<std::string> runningBundleIDs;  // applications running when the context was made
  Date now{};                              // age filters measure from here
  bool fullDiskAccess = false;             // probed once, when the context was made
  std::function<InUseSnapshot()> inUse = defaultInUse;  // shared by every recipe of a scan
  ProviderLookup providers;  // empty: provider recipes find nothing and clean nothing
  // The installed applications, read once on the first label lookup and shared by every
  // recipe (and copy of the context) of a scan.
  std::shared_ptr<const ApplicationIndex> applications = std::make_shared<ApplicationIndex>();
  // Probes that several recipes of the scan share (one Docker engine probe per scan).
  std::shared_ptr<ScanMemo> memo = std::make_shared<ScanMemo>();
  // Set by makeDeferred: runningBundleIDs is left empty and runningApps() reads them when
  // first asked. Read the running applications through runningApps(), never the field.
  bool runningAppsDeferred = false;

  // The process table as this context first read it (through platform::processReader()),
  // shared by every recipe and copy of the context: the running applications and the
  // recipes' running-program guards. A context pictures one moment; judging a later moment
  // takes a fresh context. Without a memo, every call reads afresh. Thread-safe.
  std::shared_ptr<const std::vector<platform::ProcessRow>> processTable() const;

  // The bundle identifiers of the running applications: runningBundleIDs, or for a
  // deferred context those of processTable(), read on the first call and shared by every
  // copy (without a memo, read at every call). Thread-safe.
  std::set<std::string> runningApps() const;

  // The context of this moment. fullDiskAccess is probed here (false under "--no-fda");
  // inUse is defaultInUse's shared snapshot, captured when due from processTable(), so a
  // scan reads the process table once; providers is left empty for the caller to connect.
  // An absent perUserX is the temporary folder's sibling "X"; absent runningBundleIDs are
  // read from processTable() as currentRunningBundleIDs() would (an empty set stays empty
  // and the running applications are not asked). Never fails.
  static ScanContext make(std::string home, Date now,
                          std::optional<std::string> perUserX = std::nullopt,
                          std::optional<std::set<std::string>> runningBundleIDs = std::nullopt);

  // As make() without perUserX and runningBundleIDs, but the running applications are read
  // only when runningApps() is first called: a scan walks the recipes that need none of
  // them meanwhile (Scanner::scan). Never fails.
  static ScanContext makeDeferred(std::string home, Date now);

  // Bundle identifiers of the applications running now; applications without one are left
  // out. Empty when none can be told (not an error).
  static std::set<std::string> currentRunningBundleIDs();

  // The process-wide in-use snapshot, recaptured when older than 3 seconds, so the
  // recipes of one scan share a single capture. Thread-safe.
  static InUseSnapshot defaultInUse();

  // defaultInUse's process-wide snapshot, captured when due from the process table kept in
  // `memo` (reading it if not read yet) while that table is younger than the snapshot's
  // age limit, and from a table read then once it is older. Ages are measured on `clock`,
  // which must outlive the function.
  static std::function<InUseSnapshot()> inUseFrom(std::shared_ptr<ScanMemo> memo,
                                                  const platform::Clock& clock);

  // recipeString with "~/" at the start, "{X}" and "{T}" replaced by home, perUserX and
  // the current temporary folder, and the Linux twins' "{XDG_CACHE_HOME}" and
  // "{XDG_CONFIG_HOME}" by those folders ($XDG_… when absolute, else below home). "~/.Trash"
  // (and anything below it) names the home freedesktop Trash's files folder. Never fails;
  // other text is kept as it is.
  std::string expand(std::string_view recipeString) const;
};

}  // namespace quillbay
