/*
 * Derives the display strings and symbol names of model and project rows from optional details,
 * dates and finding lists. toolOf cuts the tool name out of a detail for both the tool text and
 * the symbol choice, and projectDetailLine builds on projectKinds. No state is kept; the current
 * time and home path are arguments.
 */
#include "Quillbay/views/ai/ai_rows.h"
#include "Quillbay/views/view_text.h"

#include <QStringList>

#include "Quillbay/views/relative_date.h"
#include "core/scan/item_labels.h"

namespace quillbay {
namespace {

constexpr std::string_view kSeparator = " · ";

std::string_view toolOf(const std::optional<std::string>& detail) {
  if (!detail) return {};
  const std::string_view whole = *detail;
  // Without a separator find gives npos and substr returns the whole detail. The view points into
  // the caller's string, so it must not outlive it.
  return whole.substr(0, whole.find(kSeparator));
}

}  // namespace

QString modelRowTool(const std::optional<std::string>& detail) {
  return qtText(toolOf(detail));
}

QString modelRowSymbol(const std::optional<std::string>& detail,
                       const std::optional<QString>& symbolOverride) {
  if (symbolOverride) return *symbolOverride;
  const std::string_view tool = toolOf(detail);
  // "Loaded in Ollama" does not begin with the tool's name, so it needs its own prefix test.
  if (tool.starts_with("Ollama") || (detail && detail->starts_with("Loaded in Ollama"))) {
    return QStringLiteral("cube");
  }
  if (tool.starts_with("LM Studio")) return QStringLiteral("square.stack.3d.down.right");
  if (tool.starts_with("Hugging Face")) return QStringLiteral("face.smiling");
  return QStringLiteral("brain");
}

std::optional<QString> modelRowDateLine(const QString& dateLabel,
                                        const std::optional<Date>& modified, Date now) {
  if (!modified) return std::nullopt;
  return dateLabel + QStringLiteral(" ") + relativeDate(*modified, now);
}

QString projectRowSymbol(const ProjectGroup& group) {
  if (!group.path) return QStringLiteral("square.stack.3d.up");
  if (group.folderGone) return QStringLiteral("folder.badge.questionmark");
  return QStringLiteral("folder");
}

QString projectKinds(const ProjectGroup& group, std::span<const Finding> findings) {
  QStringList titles;
  for (const std::string& recipe : group.recipes) {
    for (const Finding& finding : findings) {
      if (finding.id() == recipe) {
        titles << qtText(finding.recipe.title);
        // One title per recipe entry, even if several findings share the id.
        break;
      }
    }
  }
  return titles.join(qtText(kSeparator));
}

QString projectDetailLine(const ProjectGroup& group, std::span<const Finding> findings,
                          std::string_view home) {
  const QString kinds = projectKinds(group, findings);
  if (!group.path) return kinds;
  // The separator is added even when kinds is empty, so the line then ends in " · ".
  return qtText(tildePath(*group.path, home)) + qtText(kSeparator) + kinds;
}

std::optional<ActivityLine> projectActivityLine(const ProjectGroup& group, Date now) {
  if (group.lastActivity) {
    return ActivityLine{QStringLiteral("Active ") + relativeDate(*group.lastActivity, now), false};
  }
  // Reached only without a date; a path alone still earns a caption.
  if (group.path) return ActivityLine{QStringLiteral("Activity unknown"), true};
  return std::nullopt;
}

QString projectItemsHelp(const ProjectGroup& group) {
  if (group.itemIDs.size() == 1) return QStringLiteral("1 item");
  return QString::number(group.itemIDs.size()) + QStringLiteral(" items");
}

}  // namespace quillbay
