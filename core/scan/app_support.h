// The data folder both executables share ("Quillbay" in the user's Application Support
// folder, here the XDG data folder) and the carry-over from the earlier product Glenmoss:
// its data folder is renamed once and its user defaults are copied once.
// Thread-safe as far as the file system and DefaultsStore are; keeps no state of its own.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "core/platform/defaults.h"

namespace quillbay::AppSupport {

// The data folder's name.
inline constexpr std::string_view folderName = "Quillbay";
// The earlier product's data folder name and user-defaults domain.
inline constexpr std::string_view legacyFolderName = "Glenmoss";
inline constexpr std::string_view legacyDefaultsDomain = "app.glenmoss.mac";
// The flag, in the application's own defaults, set once the defaults were copied.
inline constexpr std::string_view migratedFlag = "migratedFromGlenmoss";

// The user's Application Support folder: $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path userApplicationSupport();

// userApplicationSupport()/"Quillbay". Only names the folder; never creates it.
std::filesystem::path directory();

// Renames applicationSupport/"Glenmoss" to applicationSupport/"Quillbay". True only when
// this call moved it; false when there is no old folder, when anything already exists at
// the new name (nothing is overwritten, the old folder stays), or when the rename fails.
bool moveLegacyFolder(const std::filesystem::path& applicationSupport);

// Copies every key of the earlier product's defaults (a JSON object, or nothing when that
// domain does not exist) that `into` lacks, then sets "migratedFromGlenmoss" there; does
// nothing when that flag is already true. Keys `into` already holds keep their values.
// Returns the number of keys written; a key whose write failed is not counted.
int copyLegacyDefaults(const std::optional<nlohmann::json>& legacy, platform::DefaultsStore& into);

// The application's start-up migration: moves the legacy folder in
// userApplicationSupport(), then copies the "app.glenmoss.mac" domain into `into` (the
// application's own defaults unless told otherwise). Reports nothing, never fails.
void migrateIfNeeded(platform::DefaultsStore into = platform::DefaultsStore::standard());

}  // namespace quillbay::AppSupport
