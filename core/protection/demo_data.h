// The demo data set: a fixed, self-consistent sample of every result the application shows
// (findings, sessions, processes, the size tree, ledger, duplicates, history, protection,
// health and applications), used by demo mode in place of every scanner. Nothing is read
// from the disk or the system and nothing can fail. Every function is thread-safe: the
// shared values are made once, at their first use from any thread, and never change.
#pragma once

#include <string_view>
#include <vector>

#include "core/clean/clean_report.h"
#include "core/clean/trash_log.h"
#include "core/disk/deep_scan_types.h"
#include "core/disk/disk_insights.h"
#include "core/disk/disk_ledger.h"
#include "core/disk/duplicate_group.h"
#include "core/disk/growth.h"
#include "core/disk/space_forecast.h"
#include "core/platform/dates.h"
#include "core/platform/volume_status.h"
#include "core/protection/health_report.h"
#include "core/protection/protection_types.h"
#include "core/protection/startup_impact.h"
#include "core/scan/installed_apps.h"
#include "core/scan/stray_processes.h"
#include "core/sessions/artifact_kinds.h"
#include "core/sessions/session_record.h"
#include "core/vocabulary/recipe.h"

namespace quillbay::DemoData {

// The demo user's home folder; every demo path inside a home folder begins with it.
inline constexpr std::string_view home = "/home/demo";

// Shared values. Each is made on its first use and kept for the life of the process.
// The clock reading of the first call; almost every demo date is this minus a fixed age.
Date now();
// The demo volume: 994,662,584,320 bytes, 420,660,000,000 free, 426,500,000,000 available
// for important use, dated by the clock at its own first use (not now()).
const VolumeStatus& volume();
// Free space shrinking 1.4 GB a day, 112 days to the 30 GB threshold, over 12 days.
const SpaceForecast& forecast();
// The three agent processes running now, dated from the clock at their first use.
const std::vector<SessionRecord::Proc>& liveProcesses();

// Builders. Each returns new values in a fixed order at every call; two calls give equal
// results except for the Trash record ids and the session dates.

// Sixteen findings of catalogue recipes in a fixed order (not the catalogue's); a recipe id
// the catalogue lacks drops its finding.
std::vector<Finding> findings();
// Three sessions dated from the clock at this call; the first is still running and owns
// liveProcesses().
std::vector<SessionRecord> sessions();
std::vector<StrayProcess> strayProcesses();
// Three build folders; empty when the kind table holds no "node" kind.
std::vector<Artifact> artifacts();

// The measured home folder: 23 folders, three large files and the snapshot of the sizes,
// dated 7 days before now().
DeepScanResult spaceTree();
std::vector<GrowthEntry> growthEntries();
// The ledger of volume(); its parts add up to the used space and "Your files" equals the
// size tree's root.
DiskLedger ledger();
DiskInsights insights();
std::vector<DuplicateGroup> duplicates();
// Two clean reports, newest first.
std::vector<CleanReport> cleanupReports();
// Two restorable Trash items, each with a new random id at every call.
std::vector<TrashLog::Record> trashEntries();

HealthReport health();
std::vector<StartupImpact::Row> startupItems();
std::vector<SecurityFinding> securityFindings();
std::vector<ProtectionScanner::PostureCheck> posture();
std::vector<InstalledApp> installedApps();

}  // namespace quillbay::DemoData
