/*
 * Derives what the session sheet shows and hands over from the reviews, the picked session id and
 * the ticked row ids. A choice starts in select, which ticks the removable rows, and is then
 * edited by toggle. The footer total, the ids to tidy and the button state are read from those
 * same ticks. The card and row builders at the end gather the smaller text and look helpers into
 * flat structs of display values. Callers hold the choice and pass it in each time.
 */
#include "Quillbay/views/sheets/session_review_rules.h"

#include <algorithm>
#include <limits>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/ai/ai_rules.h"
#include "Quillbay/views/date_text.h"
#include "Quillbay/views/relative_date.h"
#include "Quillbay/views/view_text.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

using Decision = SessionReview::Row::Decision;
using Kind = SessionReview::Row::Kind;

// The start as the platform's abbreviated date with a shortened time, the end's time alone;
// the same forms the command line prints.

QString tileSymbol(Kind kind) {
  // There is no default label, so compilers that check enum switches can point out a kind added
  // later. The return after the switch covers a value outside the listed kinds.
  switch (kind) {
    case Kind::worktree:
      return QStringLiteral("arrow.triangle.branch");
    case Kind::browser:
      return QStringLiteral("macwindow");
    case Kind::scratch:
      return QStringLiteral("scribble.variable");
    case Kind::transcript:
      return QStringLiteral("text.bubble");
    case Kind::process:
      return QStringLiteral("gearshape.2");
    case Kind::other:
      return QStringLiteral("doc");
  }
  return {};
}

}  // namespace

std::optional<std::size_t> currentReview(std::span<const SessionReview> reviews,
                                         const std::optional<std::string>& chosen) {
  if (reviews.empty()) return std::nullopt;
  // A chosen id that matches no review falls out of the loop to index 0, so the result is always a
  // valid index once the span is not empty.
  if (chosen) {
    for (std::size_t i = 0; i < reviews.size(); ++i) {
      if (reviews[i].id() == *chosen) return i;
    }
  }
  return 0;
}

SessionChoice select(const SessionReview& review) {
  SessionChoice choice{review.id(), {}};
  for (const SessionReview::Row& row : review.rows) {
    // Rows to keep, to quit or still in progress start without a tick.
    if (row.decision == Decision::remove) choice.ticked.insert(row.id);
  }
  return choice;
}

FocusOutcome focusOnAppear(std::span<const SessionReview> reviews,
                           const std::optional<std::string>& focus, const SessionChoice& current) {
  // Starts from the current choice, which is what the caller gets back if there are no reviews.
  // clearFocus is settled here, so a focus that matches nothing is cleared too.
  FocusOutcome outcome{current, focus.has_value()};
  if (focus) {
    for (const SessionReview& review : reviews) {
      if (review.id() == *focus) {
        outcome.choice = select(review);
        return outcome;
      }
    }
  }
  // Reached without a focus or with one that matches no review. With reviews A and B and B chosen,
  // B is selected afresh, so ticks changed earlier go back to its removable rows. If the chosen
  // session is gone, A is selected.
  if (const auto shown = currentReview(reviews, current.chosen)) {
    outcome.choice = select(reviews[*shown]);
  }
  return outcome;
}

std::set<std::string> toggle(const SessionReview::Row& row, std::set<std::string> ticked) {
  // The set comes back unchanged for other rows, which keeps their ids out of it.
  if (row.decision != Decision::remove) return ticked;
  if (!ticked.erase(row.id)) ticked.insert(row.id);
  return ticked;
}

std::int64_t tickedBytes(const SessionReview& review, const std::set<std::string>& ticked) {
  std::int64_t total = 0;
  for (const SessionReview::Row& row : review.rows) {
    // Tests the id alone and not the decision. The total matches what tidyIDs hands over as long
    // as the ticks come from select and toggle and the decisions have not changed since.
    if (ticked.contains(row.id)) total = addSaturated(total, row.bytes);
  }
  return total;
}

std::vector<std::string> tidyIDs(const SessionReview& review, const std::set<std::string>& ticked) {
  std::vector<std::string> ids;
  for (const SessionReview::Row& row : review.rows) {
    // The decision is tested again because ticks can outlive a review: an id ticked while its row
    // was removable is dropped here if the row is now to be kept.
    if (row.decision == Decision::remove && ticked.contains(row.id)) ids.push_back(row.id);
  }
  return ids;
}

bool tidyEnabled(const SessionReview& review, const std::set<std::string>& ticked) {
  // The running check comes on top of the ticks, so ticked rows of a running session do not enable
  // the button.
  return !review.session.isRunning() && !tidyIDs(review, ticked).empty();
}

QString footerCaption(const SessionReview& review) {
  return review.session.isRunning() ? QStringLiteral("Nothing to tidy while the session runs")
                                    : QStringLiteral("selected from this session");
}

QString cardSummary(const SessionReview& review) {
  const std::size_t actions = review.actionCount();
  // Counts rows instead of actions here: one row reads "1 item", while none or several read "0
  // items" or "3 items".
  if (actions < 1) {
    const std::size_t rows = review.rows.size();
    return QString::number(rows) +
           (rows == 1 ? QStringLiteral(" item") : QStringLiteral(" items")) +
           QStringLiteral(" · nothing to decide yet");
  }
  return QString::number(actions) + QStringLiteral(" to decide · ") +
         qtText(ByteFormat::string(review.bytesToRemove())) + QStringLiteral(" can go");
}

QString cardToolLine(const SessionRecord& session, Date now) {
  QString line = qtText(session.toolDisplayName());
  // Tests the optional itself before reading it, so a session without an end time shows just the
  // tool's name.
  if (session.ended) line += QStringLiteral(" · ended ") + relativeDate(*session.ended, now);
  return line;
}

SessionChip sessionChip(const SessionRecord& session) {
  if (session.isRunning()) return {QStringLiteral("RUNNING"), QStringLiteral("checkFirst")};
  return {QStringLiteral("FINISHED"), QStringLiteral("safe")};
}

QString timeLine(const SessionRecord& session, Date now) {
  const QString tool = qtText(session.toolDisplayName());
  const QString start = dateTimeText(session.started);
  // Tests ended rather than isRunning because the text below dereferences it.
  if (!session.ended) {
    return tool + QStringLiteral(" · started ") + start + QStringLiteral(" · still running");
  }
  return tool + QStringLiteral(" · ") + start + QStringLiteral(" – ") + timeText(*session.ended) +
         QStringLiteral(" · ended ") + relativeDate(*session.ended, now);
}

std::optional<QString> inferredNote(const SessionRecord& session) {
  // Sessions from another source get no note at all, which callers can tell apart from an empty
  // text.
  if (session.source != SessionRecord::Source::inferred) return std::nullopt;
  return QStringLiteral("Read from ") + qtText(session.toolDisplayName()) +
         QStringLiteral(
             "'s own session files — Quillbay wasn't told about this session as it ran.");
}

SessionRowLook sessionRowLook(const SessionReview::Row& row) {
  // The cases set only what differs from the defaults. A removable row therefore keeps an empty
  // markSymbol because it has a tick circle, the others stay untickable, and only rows in progress
  // are dimmed.
  SessionRowLook look;
  switch (row.decision) {
    case Decision::remove:
      look.tickable = true;
      look.chipKind = QStringLiteral("canGo");
      break;
    case Decision::keep:
      look.markSymbol = QStringLiteral("lock.fill");
      look.chipKind = QStringLiteral("keep");
      break;
    case Decision::quit:
      look.markSymbol = QStringLiteral("bolt.fill");
      look.chipKind = QStringLiteral("stray");
      break;
    case Decision::inProgress:
      look.markSymbol = QStringLiteral("clock");
      look.chipKind = QStringLiteral("inProgress");
      look.opacity = 0.8;
      break;
  }
  look.tileSymbol = tileSymbol(row.kind);
  // Left unset at 0 bytes, so the row shows no size instead of a zero.
  if (row.bytes >= 1) look.bytesText = qtText(ByteFormat::string(row.bytes));
  look.bytesPrimary = row.decision == Decision::remove;
  // Both parts are needed, since an item without its recipe does not get the button.
  look.itemWhy = row.item.has_value() && row.recipe.has_value();
  look.processWhy = row.process.has_value();
  return look;
}

std::vector<SessionCardRow> sessionCardRows(std::span<const SessionReview> reviews,
                                            const std::optional<std::string>& shownId, Date now) {
  std::vector<SessionCardRow> cards;
  for (const auto& review : reviews) {
    SessionCardRow card;
    card.id = qtText(review.id());
    card.projectName = qtText(review.session.projectName());
    card.running = review.session.isRunning();
    card.toolLine = cardToolLine(review.session, now);
    card.summary = cardSummary(review);
    // A missing shownId selects no card. The fallback to the first review is not applied here, so
    // pass the id of the review that currentReview settled on.
    card.selected = shownId && *shownId == review.id();
    cards.push_back(std::move(card));
  }
  return cards;
}

std::vector<SessionDetailRow> sessionDetailRows(const SessionReview& review,
                                                const std::set<std::string>& ticked) {
  std::vector<SessionDetailRow> rows;
  for (const auto& entry : review.rows) {
    // Worked out once per row and copied below, so the row's rules stay in sessionRowLook.
    auto look = sessionRowLook(entry);
    SessionDetailRow row;
    row.id = qtText(entry.id);
    row.label = qtText(entry.label);
    row.reason = qtText(entry.reason);
    row.tickable = look.tickable;
    // Follows the id alone, whatever tickable says, so a stale tick on a row that is no longer
    // removable still shows as true here.
    row.ticked = ticked.contains(entry.id);
    row.markSymbol = look.markSymbol;
    row.chipKind = look.chipKind;
    row.tileSymbol = look.tileSymbol;
    row.opacity = look.opacity;
    // The row has a plain string, so an unset size becomes an empty one.
    row.bytesText = look.bytesText.value_or(QString());
    row.bytesPrimary = look.bytesPrimary;
    row.itemWhy = look.itemWhy;
    row.processWhy = look.processWhy;
    // Needs both an item and its url; otherwise path stays empty.
    if (entry.item && entry.item->url) row.path = qtText(*entry.item->url);
    // The same condition sets processWhy, so the quit texts are filled for exactly the rows that
    // offer to quit a process.
    if (entry.process) {
      row.quitTitle = quitTitle(*entry.process);
      row.quitMessage = commandPreview(entry.process->command);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quillbay
