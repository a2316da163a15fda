// The uninstall sheet's texts and rules: its header lines, the total of the application and
// its ticked leftovers, the leftover block's state, the running warning, the main button,
// which leftovers are handed over, and the one failure reason it shows. Pure; any thread.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/scan/installed_apps.h"

namespace quillbay {

// The sheet's enum, declared once: the rules decide it and QML reads it by the view model's
// name (UninstallSheetViewModel.List).
namespace UninstallSheet {
Q_NAMESPACE

// What the leftover block shows: the search runs, found nothing, or lists what it found.
enum class Face { Loading, NoLeftovers, List };
Q_ENUM_NS(Face)

}  // namespace UninstallSheet

struct UninstallHeader {
  QString title;                  // "Uninstall <name>"
  QString identity;               // "<bundle id> · <version>"
  std::optional<QString> origin;  // "From Flathub" for store applications

  bool operator==(const UninstallHeader&) const = default;
};

UninstallHeader uninstallHeader(const InstalledApp& app);

// The application's bytes plus those of every ticked leftover.
std::int64_t uninstallTotalBytes(const InstalledApp& app, std::span<const FindingItem> leftovers,
                                 const std::set<std::string>& picked);

// Every leftover starts ticked.
std::set<std::string> initialPicks(std::span<const FindingItem> leftovers);

// The ticked leftovers in the order of the list, as handed to the uninstall.
std::vector<FindingItem> pickedLeftovers(std::span<const FindingItem> leftovers,
                                         const std::set<std::string>& picked);

UninstallSheet::Face leftoverBlock(bool loading, std::size_t leftovers);

// "<name> is open — it will be asked to quit first.".
QString runningWarningText(const InstalledApp& app);

// "Move to Trash", or "Moving to Trash…" while the move runs; disabled while loading or
// moving. A Flatpak application is not moved but uninstalled by flatpak: "Uninstall with
// Flatpak", or "Uninstalling…".
QString uninstallButtonTitle(bool working, bool flatpak = false);
bool uninstallButtonEnabled(bool loading, bool working);

// What happens to a Flatpak application: "<name> is removed with flatpak uninstall and can't
// be put back. Only its data goes to the Trash."; nothing for a bundle, which goes to the
// Trash whole.
std::optional<QString> flatpakRemovalLine(const InstalledApp& app, bool flatpak);

// The one reason shown after a move that left failures: the application's own when it has
// one, else that of the smallest path; nothing without failures.
std::optional<QString> uninstallFailureLine(const InstalledApp& app,
                                            const std::map<std::string, std::string>& failures);

// One leftover as the sheet lists it: its size in words, ticked when its id is picked.
struct LeftoverRow {
  QString id;
  QString label;
  QString detail;
  QString size;
  bool picked = false;

  bool operator==(const LeftoverRow&) const = default;
};

std::vector<LeftoverRow> leftoverRows(std::span<const FindingItem> leftovers,
                                      const std::set<std::string>& picked);

}  // namespace quillbay
