// The roles of the records the pages repeat: the fields each list shows, by name. Enumerations
// go out as their numbers.
#pragma once

#include "Quillbay/model/record_list.h"
#include "core/clean/clean_report.h"
#include "core/disk/deep_scan_types.h"
#include "core/disk/duplicate_group.h"
#include "core/protection/protection_types.h"
#include "core/scan/installed_apps.h"
#include "core/vocabulary/recipe.h"
#include "core/scan/stray_processes.h"
#include "core/sessions/artifact_kinds.h"
#include "core/sessions/session_record.h"

namespace quillbay {

// id, title, symbol, safety, totalBytes, itemCount, actionable.
const RecordRoles<Finding>& findingRoles();
// id, path, project, projectName, bytes.
const RecordRoles<Artifact>& artifactRoles();
// path, name, bytes, modified, appManaged.
const RecordRoles<LargeFile>& largeFileRoles();
// id, title, subtitle, risk, removable.
const RecordRoles<SecurityFinding>& securityRoles();
// id, name, version, bytes, totalBytes.
const RecordRoles<InstalledApp>& appRoles();
// date, estimated, verified, removed, summary.
const RecordRoles<CleanReport>& reportRoles();
// id, name, size, copies, reclaimable.
const RecordRoles<DuplicateGroup>& duplicateRoles();
// id, pid, title, command, memory, likelyStray.
const RecordRoles<StrayProcess>& strayRoles();
// id, tool, projectName, cwd, started, running.
const RecordRoles<SessionRecord>& sessionRoles();

}  // namespace quillbay
