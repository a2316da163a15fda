// The session review sheet: which review shows, the choice and ticks when a session is picked
// or the sheet opens, the footer's total and whether "Review & tidy" can hand anything over,
// the texts of a session card and header, the look of one row and the rows the sheet lists. "Review
// & tidy" hands over only the ticked removable rows of the review shown. Pure functions of plain
// values; any thread.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "core/sessions/session_review.h"

namespace quillbay {

// The review whose session id is `chosen`; the first one when nothing is chosen or the
// chosen session is gone; nothing without reviews.
std::optional<std::size_t> currentReview(std::span<const SessionReview> reviews,
                                         const std::optional<std::string>& chosen);

// The sheet's own state: the picked session and the ticked row ids.
struct SessionChoice {
  std::optional<std::string> chosen;
  std::set<std::string> ticked;

  bool operator==(const SessionChoice&) const = default;
};

// Picks the review and ticks its rows to remove, dropping every earlier tick.
SessionChoice select(const SessionReview& review);

// What opening the sheet does: the focused session when it is among the reviews, else the
// current review, else the choice as it was; the model's focus is cleared whenever it was set.
struct FocusOutcome {
  SessionChoice choice;
  bool clearFocus = false;

  bool operator==(const FocusOutcome&) const = default;
};
FocusOutcome focusOnAppear(std::span<const SessionReview> reviews,
                           const std::optional<std::string>& focus, const SessionChoice& current);

// Flips the row's tick; rows that are not to be removed are never ticked.
std::set<std::string> toggle(const SessionReview::Row& row, std::set<std::string> ticked);

// The bytes of the review's rows whose ids are ticked (ticks of other sessions add nothing),
// held at the 64-bit limit.
std::int64_t tickedBytes(const SessionReview& review, const std::set<std::string>& ticked);
// The ids "Review & tidy" hands over: the ticked rows of this review that are to be removed,
// in the review's order.
std::vector<std::string> tidyIDs(const SessionReview& review, const std::set<std::string>& ticked);
// Enabled while the session has ended and tidyIDs is not empty.
bool tidyEnabled(const SessionReview& review, const std::set<std::string>& ticked);
// "Nothing to tidy while the session runs" or "selected from this session".
QString footerCaption(const SessionReview& review);

// The card's last line: "N item(s) · nothing to decide yet" without actions, else
// "N to decide · <size> can go".
QString cardSummary(const SessionReview& review);
// The tool's name, and " · ended <relative date>" once ended.
QString cardToolLine(const SessionRecord& session, Date now);

// The header's chip: "RUNNING" as checkFirst while running, else "FINISHED" as safe.
struct SessionChip {
  QString text;
  QString kind;

  bool operator==(const SessionChip&) const = default;
};
SessionChip sessionChip(const SessionRecord& session);
// "<tool> · started <start> · still running", or "<tool> · <start> – <end time> · ended
// <relative date>"; start as "Jun 10, 2026 at 3:04 PM", end time as "3:04 PM", local time.
QString timeLine(const SessionRecord& session, Date now);
// For an inferred session, the note that it was read from the tool's own files.
std::optional<QString> inferredNote(const SessionRecord& session);

// How one row looks.
struct SessionRowLook {
  bool tickable = false;  // a tick circle; otherwise markSymbol
  QString markSymbol;
  QString chipKind;  // StatusChip kind, which gives the chip its text
  QString tileSymbol;
  double opacity = 1;
  std::optional<QString> bytesText;  // from 1 byte on
  bool bytesPrimary = false;
  bool itemWhy = false;     // a why button with the item's path
  bool processWhy = false;  // a why button without a path, and "Quit…"

  bool operator==(const SessionRowLook&) const = default;
};
// A row's quit confirmation is ai_rules.h's quitTitle with commandPreview as message.
SessionRowLook sessionRowLook(const SessionReview::Row& row);

// The rows the sheet lists: one card per session, and the shown session's rows.
struct SessionCardRow {
  QString id;
  QString projectName;
  bool running = false;
  QString toolLine;
  QString summary;
  bool selected = false;

  bool operator==(const SessionCardRow&) const = default;
};

struct SessionDetailRow {
  QString id;
  QString label;
  QString reason;
  bool tickable = false;
  bool ticked = false;
  QString markSymbol;
  QString chipKind;
  QString tileSymbol;
  double opacity = 1;
  QString bytesText;  // "" below 1 byte
  bool bytesPrimary = false;
  bool itemWhy = false;
  bool processWhy = false;
  QString path;
  QString quitTitle;
  QString quitMessage;

  bool operator==(const SessionDetailRow&) const = default;
};

// One card per review, in order; the card of the review whose id is `shownId` is selected.
std::vector<SessionCardRow> sessionCardRows(std::span<const SessionReview> reviews,
                                            const std::optional<std::string>& shownId, Date now);
// The review's rows with their look; a row is ticked when its id is in `ticked`.
std::vector<SessionDetailRow> sessionDetailRows(const SessionReview& review,
                                                const std::set<std::string>& ticked);

}  // namespace quillbay
