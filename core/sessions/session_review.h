// What one coding-agent session left behind and what to do with each thing: its worktree,
// scratch folders, browser profiles, transcripts and processes, one row each with a proposed
// decision and a one-sentence reason. The builder is a pure function of values the caller
// already holds (sessions, the last scan's findings, stray and live processes, and two
// attribution functions); it reads no file, runs no program and keeps no state. Thread-safe
// as long as the attribution functions are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/scan/stray_processes.h"
#include "core/sessions/attributor.h"
#include "core/sessions/session_record.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

// The review of one session, identified by its session's id.
struct SessionReview {
  // One thing the session left, identified by id: a finding item's id, a stray process's
  // id, "proc:<pid>" for a live process of a running session, or a recorded resource path.
  struct Row {
    enum class Kind { worktree, browser, scratch, transcript, process, other };
    enum class Decision { remove, keep, quit, inProgress };

    std::string id;
    Kind kind = Kind::other;
    std::string label;
    // What removal frees; a stray process's memory; 0 for what a running session still holds.
    std::int64_t bytes = 0;
    Decision decision = Decision::keep;
    std::string reason;
    std::optional<std::string> recipe;  // the recipe whose finding holds the item
    std::optional<FindingItem> item;
    std::optional<StrayProcess> process;

    bool operator==(const Row&) const = default;
  };

  SessionRecord session;
  std::vector<Row> rows;  // never empty in a built review

  std::string id() const { return session.id(); }
  // The bytes of the rows to remove, held at the largest value instead of overflowing.
  std::int64_t bytesToRemove() const;
  // The rows to remove or to quit.
  std::size_t actionCount() const;

  bool operator==(const SessionReview&) const = default;
};

// Raw values are the case names; parsing is case-sensitive and gives nothing for other text.
std::string_view toString(SessionReview::Row::Kind value);
std::optional<SessionReview::Row::Kind> parseSessionReviewRowKind(std::string_view text);
std::string_view toString(SessionReview::Row::Decision value);
std::optional<SessionReview::Row::Decision> parseSessionReviewRowDecision(std::string_view text);

namespace SessionReviewBuilder {

using ItemAttribution = std::function<Attribution(const FindingItem&, const std::string& recipe)>;
using ProcessAttribution = std::function<Attribution(const StrayProcess&)>;

// The reviews of the sessions that are running or ended at most `withinDays` days before
// `now` (an end after `now` counts as recent), finished sessions first, each group newest
// first; sessions that left nothing get no review. Rows come from the items and kept items
// of AI findings and from the stray processes, each tied to a session through the matching
// function (called once per item and per process, in input order, and not at all when no
// session is recent); a running session adds its live browser and test-runner processes
// (recorded processes whose pid and start second are in `live`) and its recorded resources.
// Of a session id listed twice only the first is reviewed.
std::vector<SessionReview> build(const std::vector<SessionRecord>& sessions,
                                 const std::vector<Finding>& findings,
                                 const std::vector<StrayProcess>& processes,
                                 const ItemAttribution& attributeItem,
                                 const ProcessAttribution& attributeProcess, double withinDays,
                                 const std::vector<SessionRecord::Proc>& live, Date now);

// The row kind of a recipe's items, by exact identifier: worktrees, test browsers and browser
// builds, scratch, transcripts; `other` for any other recipe.
SessionReview::Row::Kind kind(std::string_view recipe);

// "In use by the session's browser (<program>, process <pid>) — left alone while the session
// runs."
std::string inUseReason(const SessionRecord::Proc& holder);

// The order of rows in a review, for a stable sort: worktree, browser, process, scratch,
// transcript, other; then larger bytes first.
bool rowOrder(const SessionReview::Row& a, const SessionReview::Row& b);
// The order of reviews, for a stable sort: finished sessions before running ones, each group
// by end (or, running, start) date, newest first.
bool reviewOrder(const SessionReview& a, const SessionReview& b);

}  // namespace SessionReviewBuilder
}  // namespace quillbay
