/*
 * Turns sessions, findings and processes into per-session lists of proposed decisions. The build
 * function picks the recent sessions first, then gathers rows in a table keyed by session id, from
 * finding items, then stray processes, then what running sessions hold now. That last step must
 * follow the item step, because it skips resources whose path is already a row id. Rows tied to a
 * running session are marked inProgress, so neither removal nor quitting is proposed for them.
 * Sorting comes last, when the rows are moved out of the table into the reviews.
 */
#include "core/sessions/session_review.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/platform/path_text.h"
#include "core/platform/text.h"
#include "core/scan/item_labels.h"
#include "core/vocabulary/name_table.h"

namespace quillbay {

using Row = SessionReview::Row;
using Kind = Row::Kind;
using Decision = Row::Decision;

std::int64_t SessionReview::bytesToRemove() const {
  std::int64_t total = 0;
  for (const Row& row : rows) {
    if (row.decision != Decision::remove) continue;
    // The builtin stores the wrapped sum even when it reports overflow, so total has to be
    // overwritten. Only addends of the same sign can overflow, so the sign of row.bytes tells
    // which limit was crossed.
    if (__builtin_add_overflow(total, row.bytes, &total))
      total = row.bytes > 0 ? std::numeric_limits<std::int64_t>::max()
                            : std::numeric_limits<std::int64_t>::min();
  }
  return total;
}

// Rows with keep or inProgress do not count, so a review can have many rows and still give 0.
std::size_t SessionReview::actionCount() const {
  return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const Row& row) {
    return row.decision == Decision::remove || row.decision == Decision::quit;
  }));
}

namespace {

// Both toString and the parser read this table, so changing a spelling changes the text written
// and the text accepted.
constexpr NameTable<Kind, 6> kRowKindNames{{
    {Kind::worktree, "worktree"},
    {Kind::browser, "browser"},
    {Kind::scratch, "scratch"},
    {Kind::transcript, "transcript"},
    {Kind::process, "process"},
    {Kind::other, "other"},
}};

constexpr NameTable<Decision, 4> kDecisionNames{{
    {Decision::remove, "remove"},
    {Decision::keep, "keep"},
    {Decision::quit, "quit"},
    {Decision::inProgress, "inProgress"},
}};

}  // namespace

std::string_view toString(Kind value) {
  const std::string_view name = nameOf(kRowKindNames, value);
  return name.empty() ? "other" : name;
}

std::optional<Kind> parseSessionReviewRowKind(std::string_view text) {
  return valueOf(kRowKindNames, text);
}

// A value missing from the table reads "keep", so an unknown decision is never written as an
// action.
std::string_view toString(Decision value) {
  const std::string_view name = nameOf(kDecisionNames, value);
  return name.empty() ? "keep" : name;
}

std::optional<Decision> parseSessionReviewRowDecision(std::string_view text) {
  return valueOf(kDecisionNames, text);
}

namespace SessionReviewBuilder {
namespace {

constexpr std::string_view kRunningReason =
    "The session is still running \u2014 decide when it ends.";

using RowTable = std::unordered_map<std::string, std::vector<Row>>;

bool isRecent(const SessionRecord& session, double withinDays, Date now) {
  // Decided before the window is looked at, so a session without an end stays recent even when
  // withinDays is negative or not a number.
  if (!session.ended || *session.ended >= now) return true;
  // For example, 7 days give 6.048e14.
  const double window = withinDays * 86400.0 * 1e9;  // in the clock's nanoseconds
  // Must come before the clamp, which lets NaN through to llround, where the result is
  // unspecified.
  if (std::isnan(window)) return false;
  // Held inside what the clock can count, so a huge window reaches back to its start.
  const double limit = 9.2e18;
  // The limit lies just under 2^63, about 9.223e18, so the rounded value fits and can be negated
  // below. A window of 200000 days would be 1.728e19 and is cut to 9.2e18.
  const auto ticks = std::chrono::nanoseconds(std::llround(std::clamp(window, -limit, limit)));
  // The bound is inclusive: an end exactly withinDays ago is still recent. A negative window puts
  // the bound after now, so no session that has already ended passes.
  return *session.ended >= addingSaturated(now, -ticks);
}

// "<pid>@<seconds since 1970, truncated toward zero>", as a stray process's id.
std::string processKey(std::int32_t pid, Date started) {
  // Dropping the fraction lets two readings of one start time match when they differ within a
  // second: pid 412 started at 10.2 s or 10.9 s gives "412@10". A later process that reuses the
  // pid gets another key.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(started.time_since_epoch());
  return std::to_string(pid) + "@" + std::to_string(seconds.count());
}

// Looks at the first character alone; text that starts otherwise is taken as an explanation.
bool isPath(const std::string& text) {
  return text.starts_with("/") || text.starts_with("~");
}

Row itemRow(const Finding& finding, const FindingItem& item, bool kept, bool sessionRunning) {
  Row row;
  row.id = item.id;
  row.kind = kind(finding.recipe.id);
  row.label = item.label;
  row.bytes = item.bytes;
  row.recipe = finding.recipe.id;
  row.item = item;
  // Tested first, so a running session outranks both the kept flag and whether the finding is
  // actionable.
  if (sessionRunning) {
    row.decision = Decision::inProgress;
    row.reason = kRunningReason;
  } else if (kept || !finding.isActionable()) {
    row.decision = Decision::keep;
    // Here a detail is shown even when it is a path or empty; the finding's reason is used only
    // when the item has no detail at all.
    row.reason = item.detail                 ? *item.detail
                 : finding.unavailableReason ? *finding.unavailableReason
                                             : "Kept.";
  } else {
    row.decision = Decision::remove;
    // A detail that is a path says where, not why.
    const bool explains = item.detail && !item.detail->empty() && !isPath(*item.detail);
    // A detail such as "Branch is merged" is shown as it stands, while "/tmp/run-1" or an empty
    // one gives way to the recipe's own text.
    row.reason = explains ? *item.detail : finding.recipe.whySafe;
  }
  return row;
}

void addItemRows(const std::vector<Finding>& findings, const ItemAttribution& attributeItem,
                 const std::unordered_set<std::string>& recent, RowTable& table) {
  for (const Finding& finding : findings) {
    // Skipped before attribution, so attributeItem sees only items of AI findings.
    if (finding.recipe.category != RecipeCategory::ai) continue;
    const auto add = [&](const FindingItem& item, bool kept) {
      const Attribution attribution = attributeItem(item, finding.recipe.id);
      if (!attribution.session) return;
      const std::string id = attribution.session->id();
      // Checked before the table is touched, because table[id] would create an entry for a session
      // that gets no review.
      if (!recent.contains(id)) return;
      table[id].push_back(itemRow(finding, item, kept, attribution.session->isRunning()));
    };
    // Items come before kept ones, and the later sort is stable, so within a finding a kept item
    // follows an item of equal size.
    for (const FindingItem& item : finding.items) add(item, false);
    for (const FindingItem& item : finding.kept) add(item, true);
  }
}

void addProcessRows(const std::vector<StrayProcess>& processes,
                    const ProcessAttribution& attributeProcess,
                    const std::unordered_set<std::string>& recent, RowTable& table) {
  for (const StrayProcess& process : processes) {
    const Attribution attribution = attributeProcess(process);
    if (!attribution.session) continue;
    const std::string id = attribution.session->id();
    if (!recent.contains(id)) continue;
    Row row;
    row.id = process.id();
    row.kind = Kind::process;
    row.label = process.title();
    // Memory rather than disk space. It affects the order of rows but never bytesToRemove, since
    // process rows get quit or inProgress, not remove.
    row.bytes = process.memory;
    if (attribution.session->isRunning()) {
      row.decision = Decision::inProgress;
      row.reason = "Part of the running session.";
    } else {
      row.decision = Decision::quit;
      row.reason = "Still running after the session ended. " + process.explanation();
    }
    row.process = process;
    table[id].push_back(std::move(row));
  }
}

// Classification goes first, so a test browser whose command also contains "playwright" is titled
// as a browser, not as the runner.
std::string liveLabel(const SessionRecord::Proc& proc) {
  std::string label;
  const auto classified = StrayProcesses::classify(proc.command);
  if (classified && classified->first == StrayProcess::Kind::testBrowser) {
    label = StrayProcess{proc.pid,
                         proc.started,
                         proc.command,
                         StrayProcess::Kind::testBrowser,
                         classified->second,
                         0,
                         0}
                .title();
  } else if (proc.command.find("playwright") != std::string::npos) {
    label = "Playwright test runner";
  } else if (proc.command.find("puppeteer") != std::string::npos) {
    label = "Puppeteer script";
  } else {
    label = StrayProcess::executableName(proc.command);
  }
  // Keeps the label from being blank when the command yields no program name.
  if (label.empty()) label = "Process " + std::to_string(proc.pid);
  return label;
}

// The fragment "chrom" covers both Chrome and Chromium in any case; the two runner names are
// matched in lower case only.
bool looksLikeBrowserOrRunner(const std::string& command) {
  return platform::lowercased(command).find("chrom") != std::string::npos ||
         command.find("playwright") != std::string::npos ||
         command.find("puppeteer") != std::string::npos;
}

// The rows a running session adds from what it holds right now.
void addLiveRows(const SessionRecord& session, const std::unordered_set<std::string>& liveKeys,
                 std::vector<Row>& rows) {
  std::unordered_set<std::string> existing;
  for (const Row& row : rows) existing.insert(row.id);

  // Holds pointers into session.processes, limited to recorded processes that still run. Matching
  // on pid and start second keeps out an unrelated process that now has an old pid.
  std::vector<const SessionRecord::Proc*> alive;
  for (const SessionRecord::Proc& proc : session.processes)
    if (liveKeys.contains(processKey(proc.pid, proc.started))) alive.push_back(&proc);

  for (const SessionRecord::Proc* proc : alive) {
    // A process skipped here gets no row but stays in alive, so it can still be named as the
    // holder of a resource below.
    if (!looksLikeBrowserOrRunner(proc->command)) continue;
    Row row;
    // The prefix keeps this id apart from the "<pid>@<seconds>" form. The row's bytes stay 0, so
    // it sorts after process rows that have memory to show.
    row.id = "proc:" + std::to_string(proc->pid);
    row.kind = Kind::process;
    row.label = liveLabel(*proc);
    row.decision = Decision::inProgress;
    row.reason = "Open right now under this session (process " + std::to_string(proc->pid) +
                 ", recorded when it started).";
    rows.push_back(std::move(row));
  }

  for (const std::string& path : session.resources) {
    // A finding item at this path already speaks for it.
    if (existing.contains(path)) continue;
    // A command line may spell the same folder with or without the private prefix, so both forms
    // are searched for.
    const std::string shortPath = platform::withoutPrivatePrefixes(path);
    // The first match in recorded order is named, even if several processes mention the path.
    const auto holder = std::find_if(alive.begin(), alive.end(), [&](const auto* proc) {
      return proc->command.find(path) != std::string::npos ||
             proc->command.find(shortPath) != std::string::npos;
    });
    const std::string name(platform::lastComponent(path));
    Row row;
    row.id = path;
    // The word may stand anywhere in the path, so a folder inside a profile also counts as
    // browser.
    row.kind = path.find("profile") != std::string::npos ? Kind::browser : Kind::scratch;
    row.label = scratchLabel(name).value_or(name);
    row.decision = Decision::inProgress;
    row.reason = holder != alive.end() ? inUseReason(**holder)
                                       : "Used by this session \u2014 left alone while it runs.";
    rows.push_back(std::move(row));
  }
}

// Display order, which differs from the enum's: process is declared fifth but ranks third. With no
// default case, a compiler can warn about a new Kind that has no rank.
int rank(Kind kind) {
  switch (kind) {
    case Kind::worktree:
      return 0;
    case Kind::browser:
      return 1;
    case Kind::process:
      return 2;
    case Kind::scratch:
      return 3;
    case Kind::transcript:
      return 4;
    case Kind::other:
      return 5;
  }
  return 5;
}

}  // namespace

std::vector<SessionReview> build(const std::vector<SessionRecord>& sessions,
                                 const std::vector<Finding>& findings,
                                 const std::vector<StrayProcess>& processes,
                                 const ItemAttribution& attributeItem,
                                 const ProcessAttribution& attributeProcess, double withinDays,
                                 const std::vector<SessionRecord::Proc>& live, Date now) {
  std::vector<const SessionRecord*> recent;
  // An id enters only with a recent record, so an old record does not block a later, recent one
  // with the same id.
  std::unordered_set<std::string> recentIDs;
  for (const SessionRecord& session : sessions) {
    // A review is known by its session's id: a second record with the same id would repeat it.
    if (isRecent(session, withinDays, now) && recentIDs.insert(session.id()).second)
      recent.push_back(&session);
  }
  if (recent.empty()) return {};

  RowTable table;
  addItemRows(findings, attributeItem, recentIDs, table);
  addProcessRows(processes, attributeProcess, recentIDs, table);

  std::unordered_set<std::string> liveKeys;
  for (const SessionRecord::Proc& proc : live) liveKeys.insert(processKey(proc.pid, proc.started));
  for (const SessionRecord* session : recent)
    if (session->isRunning()) addLiveRows(*session, liveKeys, table[session->id()]);

  std::vector<SessionReview> reviews;
  for (const SessionRecord* session : recent) {
    auto found = table.find(session->id());
    // The table entry may exist and still be empty: the indexing above creates one for a running
    // session even when it adds no rows.
    if (found == table.end() || found->second.empty()) continue;
    std::stable_sort(found->second.begin(), found->second.end(), rowOrder);
    // The rows can be moved because each id occurs once in recent, so this entry is not read
    // again.
    reviews.push_back({*session, std::move(found->second)});
  }
  std::stable_sort(reviews.begin(), reviews.end(), reviewOrder);
  return reviews;
}

Kind kind(std::string_view recipe) {
  if (recipe == "ai.worktrees") return Kind::worktree;
  if (recipe == "ai.testBrowsers" || recipe == "ai.browserBuilds") return Kind::browser;
  if (recipe == "ai.scratch" || recipe == "ai.agentDownloads" || recipe == "ai.caches")
    return Kind::scratch;
  if (recipe == "ai.oldSessions" || recipe == "ai.orphanSessions" || recipe == "ai.checkpoints")
    return Kind::transcript;
  // An AI recipe not listed above still gets its rows, placed last in the review.
  return Kind::other;
}

std::string inUseReason(const SessionRecord::Proc& holder) {
  return "In use by the session's browser (" + StrayProcess::executableName(holder.command) +
         ", process " + std::to_string(holder.pid) + ") \u2014 left alone while the session runs.";
}

// Kind outweighs size: a 1-byte worktree comes before a scratch folder of 5 GB. Rows equal in both
// compare false either way, as the sort requires, and keep their insertion order.
bool rowOrder(const Row& a, const Row& b) {
  if (rank(a.kind) != rank(b.kind)) return rank(a.kind) < rank(b.kind);
  return a.bytes > b.bytes;
}

bool reviewOrder(const SessionReview& a, const SessionReview& b) {
  const bool aRunning = a.session.isRunning();
  const bool bRunning = b.session.isRunning();
  // Reached only when exactly one of them runs, so !aRunning puts the finished one first.
  if (aRunning != bRunning) return !aRunning;
  const Date aDate = a.session.ended.value_or(a.session.started);
  const Date bDate = b.session.ended.value_or(b.session.started);
  return aDate > bDate;
}

}  // namespace SessionReviewBuilder
}  // namespace quillbay
