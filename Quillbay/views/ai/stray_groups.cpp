/*
 * Gathers stray processes into groups of one kind and title, and makes the texts that rows,
 * headers and the quit dialog show. strayGroups() sorts the members before it names a group, and
 * sums the memory before it sorts the groups, because each step relies on the one before. The
 * group texts read the front process, so they need a group with at least one member.
 */
#include "Quillbay/views/ai/stray_groups.h"
#include "Quillbay/views/view_text.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>

#include "core/platform/graphemes.h"

namespace quillbay {
namespace {

constexpr std::size_t kPreviewCharacters = 160;

}  // namespace

std::vector<StrayGroup> strayGroups(std::span<const StrayProcess> strays) {
  std::vector<StrayGroup> groups;
  std::map<std::string, std::size_t> byKey;
  for (const StrayProcess& stray : strays) {
    // The kind is part of the key, so equal titles of two kinds stay two groups.
    const std::string key = std::string(toString(stray.kind)) + "|" + stray.title();
    // Offers the position a new group would take; a known key keeps its old one. Titles A, B, A of
    // one kind give 0, 1 and 0 again. Positions stay right when the vector grows, where pointers
    // to groups would not.
    const auto [at, added] = byKey.try_emplace(key, groups.size());
    if (added) groups.emplace_back();
    groups[at->second].processes.push_back(stray);
  }
  for (StrayGroup& group : groups) {
    std::stable_sort(
        group.processes.begin(), group.processes.end(),
        [](const StrayProcess& a, const StrayProcess& b) { return a.started < b.started; });
    group.id = group.processes.front().id();
    for (const StrayProcess& process : group.processes) {
      group.memory = addSaturated(group.memory, process.memory);
    }
  }
  std::sort(groups.begin(), groups.end(), [](const StrayGroup& a, const StrayGroup& b) {
    if (a.memory != b.memory) return a.memory > b.memory;
    return a.id < b.id;
  });
  return groups;
}

QString strayAgeText(Date started, Date now) {
  Date::rep elapsed = 0;
  // Two far apart times can overflow the subtraction. A start in the past then counts as the
  // longest possible age, a start in the future as zero.
  if (__builtin_sub_overflow(now.time_since_epoch().count(), started.time_since_epoch().count(),
                             &elapsed)) {
    elapsed = started < now ? std::numeric_limits<Date::rep>::max() : 0;
  }
  // A start after now gives a negative span, which is raised to zero. The cast drops part hours,
  // so 47 hours 59 minutes counts as 47.
  const auto hours = std::chrono::duration_cast<std::chrono::hours>(
                         Date::duration(std::max<Date::rep>(elapsed, 0)))
                         .count();
  // 48 hours reads as 2 days, and so does 71, since the division drops the rest.
  if (hours >= 48) return QStringLiteral("Running %1 days").arg(hours / 24);
  return QStringLiteral("Running %1 hours").arg(hours);
}

QString straySymbol(StrayProcess::Kind kind) {
  switch (kind) {
    case StrayProcess::Kind::testBrowser:
      return QStringLiteral("macwindow");
    case StrayProcess::Kind::agentShell:
      return QStringLiteral("terminal");
    case StrayProcess::Kind::toolServer:
      return QStringLiteral("server.rack");
    case StrayProcess::Kind::automationHelper:
      return QStringLiteral("iphone.gen3");
    case StrayProcess::Kind::script:
      return QStringLiteral("scroll");
  }
  return {};
}

QString strayChipKind(StrayProcess::Verdict verdict) {
  return verdict == StrayProcess::Verdict::checkFirst ? QStringLiteral("checkFirst")
                                                      : QStringLiteral("stray");
}

// Counts grapheme clusters, not bytes, so the cut never falls inside a character. A command of 200
// two-byte letters is cut after 160 of them, which is 320 bytes.
QString commandPreview(std::string_view command) {
  const std::vector<std::string_view> characters = platform::graphemes(command);
  if (characters.size() <= kPreviewCharacters) return qtText(command);
  // The clusters are consecutive views into the command, so the cut is one prefix.
  const std::string_view last = characters[kPreviewCharacters - 1];
  return qtText(
      command.substr(0, static_cast<std::size_t>(last.data() + last.size() - command.data())));
}

QString quitTitle(const StrayProcess& process) {
  return QStringLiteral("Quit ") + qtText(process.title()) + QStringLiteral("?");
}

QString quitMessage(const StrayProcess& process) {
  return QStringLiteral(
             "Quillbay asks it to close, like quitting an app. If you were still using it, start "
             "it again.\n\n") +
         commandPreview(process.command);
}

QString groupTitle(const StrayGroup& group) {
  return qtText(group.processes.front().title()) + QStringLiteral(" × ") +
         QString::number(group.processes.size());
}

QString groupAccessibilityLabel(const StrayGroup& group) {
  return qtText(group.processes.front().title()) + QStringLiteral(", ") +
         QString::number(group.processes.size()) + QStringLiteral(" processes");
}

QString groupAccessibilityHint(bool open) {
  return open ? QStringLiteral("Hides the list")
              : QStringLiteral("Shows each process so you can quit them one at a time");
}

QString groupToggleText(bool open) {
  return open ? QStringLiteral("Hide") : QStringLiteral("Show each");
}

}  // namespace quillbay
