/*
 * Works out the uninstall sheet's texts, totals and button state from values passed in, keeping no
 * state of its own. Leftovers are matched to ticks by id throughout: initialPicks() makes the set,
 * and the total, the rows and the hand-over all test against it, so what is counted, shown and
 * moved agrees. An optional result without a value means that the line is not shown.
 */
#include "Quillbay/views/sheets/uninstall_sheet_rules.h"

#include <limits>

#include "Quillbay/views/view_text.h"

namespace quillbay {
namespace {

// Reads the bytes as UTF-8, so names outside ASCII come through whole.
QString text(const std::string& value) {
  return QString::fromStdString(value);
}

}  // namespace

UninstallHeader uninstallHeader(const InstalledApp& app) {
  UninstallHeader header;
  header.title = QStringLiteral("Uninstall ") + text(app.name);
  header.identity = text(app.bundleID);
  // The separator is added together with the version, so "org.demo.App" with version 2.1 gives
  // "org.demo.App · 2.1", and without one just "org.demo.App".
  if (!app.version.empty()) header.identity += QStringLiteral(" · ") + text(app.version);
  // Only Flatpak applications from Flathub, the store they come from, are store apps here.
  if (app.isAppStore) header.origin = QStringLiteral("From Flathub");
  return header;
}

std::int64_t uninstallTotalBytes(const InstalledApp& app, std::span<const FindingItem> leftovers,
                                 const std::set<std::string>& picked) {
  std::int64_t total = app.bytes;
  for (const FindingItem& item : leftovers) {
    if (!picked.contains(item.id)) continue;
    // On overflow the builtin stores the wrapped sum, so total is overwritten with the nearest
    // limit. A sum can only overflow when both parts have the same sign, so the item's sign tells
    // which limit: 10 below the maximum plus 20 stays at the maximum.
    if (__builtin_add_overflow(total, item.bytes, &total)) {
      total = item.bytes > 0 ? std::numeric_limits<std::int64_t>::max()
                             : std::numeric_limits<std::int64_t>::min();
    }
  }
  return total;
}

// Items that share an id share one entry here, so they are ticked and unticked together.
std::set<std::string> initialPicks(std::span<const FindingItem> leftovers) {
  std::set<std::string> picks;
  for (const FindingItem& item : leftovers) picks.insert(item.id);
  return picks;
}

std::vector<FindingItem> pickedLeftovers(std::span<const FindingItem> leftovers,
                                         const std::set<std::string>& picked) {
  std::vector<FindingItem> out;
  for (const FindingItem& item : leftovers) {
    if (picked.contains(item.id)) out.push_back(item);
  }
  return out;
}

UninstallSheet::Face leftoverBlock(bool loading, std::size_t leftovers) {
  using Face = UninstallSheet::Face;
  // Loading is tested first because the list is also empty while the search runs; the other order
  // would report no leftovers too early.
  if (loading) return Face::Loading;
  return leftovers == 0 ? Face::NoLeftovers : Face::List;
}

QString runningWarningText(const InstalledApp& app) {
  return text(app.name) + QStringLiteral(" is open — it will be asked to quit first.");
}

QString uninstallButtonTitle(bool working, bool flatpak) {
  // The Flatpak case is split off first, as both its idle and its busy wording differ.
  if (flatpak)
    return working ? QStringLiteral("Uninstalling…") : QStringLiteral("Uninstall with Flatpak");
  return working ? QStringLiteral("Moving to Trash…") : QStringLiteral("Move to Trash");
}

std::optional<QString> flatpakRemovalLine(const InstalledApp& app, bool flatpak) {
  if (!flatpak) return std::nullopt;
  return text(app.name) + QStringLiteral(
                              " is removed with flatpak uninstall and can't be put back. Only "
                              "its data goes to the Trash.");
}

bool uninstallButtonEnabled(bool loading, bool working) {
  return !loading && !working;
}

std::optional<QString> uninstallFailureLine(const InstalledApp& app,
                                            const std::map<std::string, std::string>& failures) {
  if (failures.empty()) return std::nullopt;
  // The order is left open: the application's own failure matters most, then a stable pick.
  if (auto own = failures.find(app.url.string()); own != failures.end()) return text(own->second);
  return text(failures.begin()->second);
}

std::vector<LeftoverRow> leftoverRows(std::span<const FindingItem> leftovers,
                                      const std::set<std::string>& picked) {
  std::vector<LeftoverRow> rows;
  for (const FindingItem& item : leftovers) {
    // The values follow the field order of LeftoverRow. The first four are all QString, so two
    // swapped ones would still compile. A missing detail becomes an empty text.
    rows.push_back({QString::fromStdString(item.id), QString::fromStdString(item.label),
                    QString::fromStdString(item.detail.value_or(std::string())),
                    bytesText(item.bytes), picked.contains(item.id)});
  }
  return rows;
}

}  // namespace quillbay
