/*
 * Turns stored and measured values into what the space page shows: tab titles and back, the folder
 * a stored path leads to, breadcrumb steps, and the texts and bar lengths of the children list.
 * The functions work from their arguments alone, apart from the summary, which also reads the
 * default locale. Unusable input falls back to a usable value, be it an unknown tab text, a
 * vanished folder or a zero total.
 */
#include "Quillbay/views/space/space_page.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cstdio>

#include "Quillbay/base/qt_text.h"
#include "core/platform/path_text.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

constexpr std::int64_t kChipBytes = 268'435'456;
constexpr std::array<SpaceTab, 3> kTabs = {SpaceTab::map, SpaceTab::files, SpaceTab::dups};

}  // namespace

QString spaceTabTitle(SpaceTab tab) {
  switch (tab) {
    case SpaceTab::files:
      return QStringLiteral("Largest files");
    case SpaceTab::dups:
      return QStringLiteral("Duplicates");
    case SpaceTab::map:
      break;
  }
  return QStringLiteral("Map");
}

SpaceTab spaceTabFromText(const QString& text) {
  for (SpaceTab tab : kTabs) {
    if (spaceTabTitle(tab) == text) return tab;
  }
  return SpaceTab::map;
}

const SpaceNode& shownSpaceNode(const SpaceNode& root, const std::vector<std::string>& spacePath) {
  const SpaceNode* current = &root;
  for (const std::string& path : spacePath) {
    const auto next = std::find_if(current->children.begin(), current->children.end(),
                                   [&](const SpaceNode& child) { return child.path == path; });
    // With /a, /a/b and /a/b/c stored and /a/b gone, the walk ends at /a.
    if (next == current->children.end()) break;
    current = &*next;
  }
  return *current;
}

QString spaceSummary(std::int64_t files, double durationSeconds) {
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%.0f", durationSeconds);
  return QLocale().toString(static_cast<qlonglong>(files)) + QStringLiteral(" files measured in ") +
         QString::fromLatin1(seconds) + QStringLiteral(" s · real disk usage");
}

QString breadcrumbTitle(const std::string& path) {
  return qtText(platform::lastComponent(path));
}

std::vector<std::string> breadcrumbTarget(const std::vector<std::string>& spacePath,
                                          std::size_t k) {
  // k = 0 keeps one path and k = 1 two; a k just past the end keeps them all.
  const std::size_t count = std::min(k + 1, spacePath.size());
  return {spacePath.begin(), spacePath.begin() + static_cast<std::ptrdiff_t>(count)};
}

double childFraction(std::int64_t childBytes, std::int64_t folderBytes) {
  // An empty folder divides by 1, so a child of 0 bytes gives 0 rather than NaN.
  return static_cast<double>(childBytes) /
         static_cast<double>(std::max<std::int64_t>(folderBytes, 1));
}

std::optional<QString> childClearableChip(std::int64_t clearableBytes) {
  if (clearableBytes < kChipBytes) return std::nullopt;
  return qtText(ByteFormat::string(clearableBytes)) + QStringLiteral(" clearable");
}

}  // namespace quillbay
