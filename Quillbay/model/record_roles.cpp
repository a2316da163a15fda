/*
 * Maps role names to small functions that read one record and return a QVariant, with one table
 * for each record type. A table is a function-local static: it is built on the first call, and the
 * returned reference stays good for later calls. Texts go through roleText, dates through roleDate
 * and byte sizes through bytes. Role names are plain strings, so the compiler does not catch a
 * user of a name that was changed here.
 */
#include "Quillbay/model/record_roles.h"

namespace quillbay {

namespace {

// Fixing the type to qint64 gives the variant the same type where std::int64_t is long and where
// it is long long. A size of 5,000,000,000 comes through whole, though it is past the range of a
// 32-bit int.
QVariant bytes(std::int64_t value) {
  return QVariant::fromValue<qint64>(value);
}

}  // namespace

const RecordRoles<Finding>& findingRoles() {
  // The lambdas capture nothing and read the record when a role is asked for, so the table holds
  // no record data. Safety goes out as its integer value, so reordering that enum changes what
  // readers of the role get.
  static const RecordRoles<Finding> roles{
      {"id", [](const Finding& f) { return roleText(f.id()); }},
      {"title", [](const Finding& f) { return roleText(f.recipe.title); }},
      {"symbol", [](const Finding& f) { return roleText(f.recipe.symbol); }},
      {"safety", [](const Finding& f) { return QVariant(static_cast<int>(f.recipe.safety)); }},
      {"totalBytes", [](const Finding& f) { return bytes(f.totalBytes()); }},
      {"itemCount", [](const Finding& f) { return QVariant(static_cast<int>(f.items.size())); }},
      {"actionable", [](const Finding& f) { return QVariant(f.isActionable()); }},
  };
  return roles;
}

const RecordRoles<Artifact>& artifactRoles() {
  // id and projectName are worked out by calls on each read, while path, project and bytes are
  // read straight from the record.
  static const RecordRoles<Artifact> roles{
      {"id", [](const Artifact& a) { return roleText(a.id()); }},
      {"path", [](const Artifact& a) { return roleText(a.path); }},
      {"project", [](const Artifact& a) { return roleText(a.project); }},
      {"projectName", [](const Artifact& a) { return roleText(a.projectName()); }},
      {"bytes", [](const Artifact& a) { return bytes(a.bytes); }},
  };
  return roles;
}

const RecordRoles<LargeFile>& largeFileRoles() {
  // There is no id role here, so a reader that has to name a file uses path.
  static const RecordRoles<LargeFile> roles{
      {"path", [](const LargeFile& f) { return roleText(f.path); }},
      {"name", [](const LargeFile& f) { return roleText(f.name()); }},
      {"bytes", [](const LargeFile& f) { return bytes(f.bytes); }},
      {"modified", [](const LargeFile& f) { return roleDate(f.modified); }},
      {"appManaged", [](const LargeFile& f) { return QVariant(f.isAppManaged); }},
  };
  return roles;
}

const RecordRoles<SecurityFinding>& securityRoles() {
  // As with safety above, risk is the enum's integer value, and readers depend on the order of its
  // enumerators.
  static const RecordRoles<SecurityFinding> roles{
      {"id", [](const SecurityFinding& f) { return roleText(f.id); }},
      {"title", [](const SecurityFinding& f) { return roleText(f.title); }},
      {"subtitle", [](const SecurityFinding& f) { return roleText(f.subtitle); }},
      {"risk", [](const SecurityFinding& f) { return QVariant(static_cast<int>(f.risk)); }},
      {"removable", [](const SecurityFinding& f) { return QVariant(f.removable); }},
  };
  return roles;
}

const RecordRoles<InstalledApp>& appRoles() {
  // bytes is the stored field and totalBytes the result of a call, so the two roles are not
  // interchangeable.
  static const RecordRoles<InstalledApp> roles{
      {"id", [](const InstalledApp& a) { return roleText(a.id()); }},
      {"name", [](const InstalledApp& a) { return roleText(a.name); }},
      {"version", [](const InstalledApp& a) { return roleText(a.version); }},
      {"bytes", [](const InstalledApp& a) { return bytes(a.bytes); }},
      {"totalBytes", [](const InstalledApp& a) { return bytes(a.totalBytes()); }},
  };
  return roles;
}

const RecordRoles<CleanReport>& reportRoles() {
  // A missing summary becomes empty text, so readers need no null case but cannot tell missing
  // from empty. After a put-back estimated can shrink, while verified keeps its measured value.
  static const RecordRoles<CleanReport> roles{
      {"date", [](const CleanReport& r) { return roleDate(r.date); }},
      {"estimated", [](const CleanReport& r) { return bytes(r.estimated); }},
      {"verified", [](const CleanReport& r) { return bytes(r.verified); }},
      {"removed", [](const CleanReport& r) { return bytes(r.removed()); }},
      {"summary", [](const CleanReport& r) { return roleText(r.summary().value_or("")); }},
  };
  return roles;
}

const RecordRoles<DuplicateGroup>& duplicateRoles() {
  // copies counts all entries in files, so a group of three files gives 3, not the number of
  // extras.
  static const RecordRoles<DuplicateGroup> roles{
      {"id", [](const DuplicateGroup& g) { return roleText(g.id); }},
      {"name", [](const DuplicateGroup& g) { return roleText(g.displayName()); }},
      {"size", [](const DuplicateGroup& g) { return bytes(g.size); }},
      {"copies",
       [](const DuplicateGroup& g) { return QVariant(static_cast<int>(g.files.size())); }},
      {"reclaimable", [](const DuplicateGroup& g) { return bytes(g.reclaimable()); }},
  };
  return roles;
}

const RecordRoles<StrayProcess>& strayRoles() {
  static const RecordRoles<StrayProcess> roles{
      {"id", [](const StrayProcess& p) { return roleText(p.id()); }},
      {"pid", [](const StrayProcess& p) { return QVariant(p.pid); }},
      {"title", [](const StrayProcess& p) { return roleText(p.title()); }},
      {"command", [](const StrayProcess& p) { return roleText(p.command); }},
      {"memory", [](const StrayProcess& p) { return bytes(p.memory); }},
      {"likelyStray",
       [](const StrayProcess& p) {
         // Reduces the verdict to a yes or no: any verdict other than likelyStray reads as false.
         return QVariant(p.verdict == StrayProcess::Verdict::likelyStray);
       }},
  };
  return roles;
}

const RecordRoles<SessionRecord>& sessionRoles() {
  // tool carries the display name, which is meant for showing. running calls isRunning on each
  // read, so a reader sees a change only when it asks for the role again.
  static const RecordRoles<SessionRecord> roles{
      {"id", [](const SessionRecord& s) { return roleText(s.id()); }},
      {"tool", [](const SessionRecord& s) { return roleText(s.toolDisplayName()); }},
      {"projectName", [](const SessionRecord& s) { return roleText(s.projectName()); }},
      {"cwd", [](const SessionRecord& s) { return roleText(s.cwd); }},
      {"started", [](const SessionRecord& s) { return roleDate(s.started); }},
      {"running", [](const SessionRecord& s) { return QVariant(s.isRunning()); }},
  };
  return roles;
}

}  // namespace quillbay
