/*
 * Turns an attribution, an optional path and a possibly unanswered process lookup into the
 * finished texts, symbols and colors of a popover, and decides which lookup answers still count. A
 * press goes through reveal, whose ticket travels with the lookup and comes back to answer.
 * whyPopover keeps no state, so it can run once while the holders are absent and again when they
 * are known.
 */
#include "Quillbay/views/components/why_rules.h"

#include <utility>

#include "Quillbay/theme/palette.h"
#include "Quillbay/views/view_text.h"
#include "core/platform/path_text.h"

namespace quillbay {

WhyPopoverContent whyPopover(const Attribution& attribution, const std::optional<std::string>& path,
                             const std::optional<std::vector<Holder>>& holders, Date now) {
  WhyPopoverContent content;
  content.title = QStringLiteral("Why is this here?");
  content.verdict = qtText(attribution.summary(now));
  switch (attribution.confidence) {
    case Attribution::Confidence::none:
      content.verdictSymbol = QStringLiteral("questionmark.diamond");
      content.verdictColor = Theme::amber();
      break;
    case Attribution::Confidence::project:
      content.verdictSymbol = QStringLiteral("folder.fill");
      content.verdictColor = Theme::sky();
      break;
    case Attribution::Confidence::session:
      content.verdictSymbol = QStringLiteral("checkmark.seal.fill");
      content.verdictColor = Theme::mint();
      break;
  }
  if (attribution.project) content.project = qtText(platform::lastComponent(*attribution.project));
  for (const std::string& sentence : attribution.evidence)
    content.evidence.push_back(qtText(sentence));

  // The in-use fields keep their defaults here whatever holders contains. That matters because
  // reveal leaves an earlier opening's holders in place when the item has no path.
  if (!path) return content;
  content.showsDivider = true;
  if (!holders) {
    content.inUse = WhyPopoverContent::InUse::checking;
    content.inUseText = QStringLiteral("Checking what's using it…");
  } else if (holders->empty()) {
    content.inUse = WhyPopoverContent::InUse::unused;
    content.inUseText = QStringLiteral("Nothing is using it right now.");
    content.inUseSymbol = QStringLiteral("moon.zzz");
  } else {
    content.inUse = WhyPopoverContent::InUse::held;
    content.inUseText = QStringLiteral("In use right now — Quillbay leaves it alone:");
    content.inUseSymbol = QStringLiteral("bolt.fill");
    for (std::size_t i = 0; i < holders->size() && i < kShownHolders; ++i) {
      content.holderLines.push_back(holderLine((*holders)[i]));
    }
  }
  return content;
}

QString holderLine(const Holder& holder) {
  return qtText(holder.command) + QStringLiteral(" (process ") + QString::number(holder.pid) +
         QStringLiteral(")");
}

std::optional<std::uint64_t> WhyButtonState::reveal(Attribution attribution, bool hasPath) {
  // Counting before use makes the first ticket 1. Presses without a path count too: if ticket 1 is
  // pending and such a press raises the count to 2, answer(1) is refused.
  ++opening;
  shown = std::move(attribution);
  open = true;
  if (!hasPath) return std::nullopt;
  // Without this the popover would list the previous opening's processes until the new answer
  // came.
  holders.reset();
  return opening;
}

bool WhyButtonState::answer(std::uint64_t ticket, std::vector<Holder> found) {
  // Zero needs its own test, since before the first press opening is also 0 and would match.
  if (ticket == 0 || ticket != opening) return false;
  holders = std::move(found);
  return true;
}

}  // namespace quillbay
