// Removing local Time Machine snapshots: which snapshots may be deleted (Time Machine ones
// with a well-formed date only), one deletion per snapshot through the caller's runner,
// and the permission failures retried once, all together, through the caller's escalation
// step, so the user sees at most one password prompt. Stateless; runs on the caller's
// thread and blocks while the runner and the escalation step work.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/disk/disk_insights.h"
#include "core/platform/shell.h"

namespace quillbay::SnapshotRemover {

struct Outcome {
  int removed = 0;
  int failed = 0;
  bool askedForPassword = false;       // the escalation step was used
  std::optional<std::string> message;  // the escalation's message when it failed

  bool operator==(const Outcome&) const = default;
};

// What the escalation step answers.
struct Escalation {
  bool success = false;
  std::optional<std::string> message;

  bool operator==(const Escalation&) const = default;
};

using Arguments = std::vector<std::string>;
// Runs `tmutil` with the arguments.
using Runner = std::function<Shell::Output(const Arguments&)>;
// Runs every argument list with administrator privileges, as one step.
using Escalate = std::function<Escalation(const std::vector<Arguments>&)>;

// "deletelocalsnapshots" and the date text per Time Machine snapshot whose name carries a
// well-formed date, in snapshot order; every other snapshot is left out.
std::vector<Arguments> deleteArguments(const std::vector<DiskInsights::LocalSnapshot>& snapshots);

// Deletes the snapshots: a zero exit status counts as removed; a failure whose output names
// a permission problem is kept for the escalation, any other counts as failed. After an
// escalation that failed, the snapshots are listed once more ("listlocalsnapshots", "/")
// and a privileged deletion whose snapshot is gone counts as removed (the escalation's
// chain stops at its first failing command, having done the ones before it); without a
// readable listing every privileged deletion counts as failed.
Outcome remove(const std::vector<DiskInsights::LocalSnapshot>& snapshots, const Runner& run,
               const Escalate& escalate);

// The administrator script for the argument lists: each becomes "/usr/bin/tmutil" and its
// arguments, joined with " && ", inside `do shell script "…" with administrator privileges
// with prompt "…"`.
std::string administratorScript(const std::vector<Arguments>& lists);

// The standard escalation step: runs the script with `osascript` through the command
// runner (an argument list, no shell). Success without a message; on failure the tool's
// error text, or "Cancelled" when it has none. Where the tool is missing, that message.
Escalation removeWithAdministratorPrivileges(const std::vector<Arguments>& lists);

}  // namespace quillbay::SnapshotRemover
