// "Why is this here?": what the popover shows for an item's attribution, its path and the
// processes holding that path, and the why button's state from press to answer. An answer is
// kept only for the latest opening, so a slow lookup of an earlier opening never replaces a
// newer one. Pure values; any thread, one button's state on one thread.
//
// A list adapter whose rows carry why buttons: it answers, for a row's key, the attribution
// that the button's popover explains. Main thread only.
#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "core/sessions/attributor.h"
#include "core/sessions/live_agents.h"

namespace quillbay {

using Holder = Attributor::Holder;

// The popover shows at most this many holders; the rest are neither shown nor counted.
inline constexpr std::size_t kShownHolders = 4;

struct WhyPopoverContent {
  // The in-use section under the divider: none without a path.
  enum class InUse { none, checking, unused, held };

  QString title;
  QString verdict;  // Attribution::summary
  QString verdictSymbol;
  QColor verdictColor;
  std::optional<QString> project;  // the project folder's last component
  std::vector<QString> evidence;
  bool showsDivider = false;  // exactly when there is a path
  InUse inUse = InUse::none;
  QString inUseText;    // "" for none
  QString inUseSymbol;  // "" for none and checking (a spinner shows)
  std::vector<QString> holderLines;

  bool operator==(const WhyPopoverContent&) const = default;
};

// `holders` absent means the lookup has not answered; empty means nothing uses the path.
WhyPopoverContent whyPopover(const Attribution& attribution, const std::optional<std::string>& path,
                             const std::optional<std::vector<Holder>>& holders, Date now);
// "<command> (process <pid>)".
QString holderLine(const Holder& holder);

// One why button's view state. reveal() takes the attribution computed at the press; when the
// item has a path it clears the holders and gives the ticket that the lookup's answer must
// carry. Closing keeps what was shown; an answer that arrives after closing is still kept when
// it belongs to the latest opening.
struct WhyButtonState {
  bool open = false;
  std::optional<Attribution> shown;
  std::optional<std::vector<Holder>> holders;
  std::uint64_t opening = 0;  // counts presses

  // Opens the popover; the ticket of the lookup to run, nothing without a path.
  std::optional<std::uint64_t> reveal(Attribution attribution, bool hasPath);
  void close() { open = false; }
  // Stores the answer when `ticket` is the latest opening's; false (and nothing changes)
  // otherwise.
  bool answer(std::uint64_t ticket, std::vector<Holder> found);
};

class WhySource {
 public:
  virtual ~WhySource() = default;
  // Nothing when the key names no row any more.
  virtual std::optional<Attribution> whyAttribution(const QString& key) const = 0;
};

}  // namespace quillbay
