// What the user did with an agent's cleanup plan: declined it, or had it cleaned, with counts
// and sizes. One JSON file per plan in the folder "receipts" of the data folder; the
// application writes it, the command-line tool and the tool server read it. A receipt is a
// plain value; save and load hold no lock (a save replaces the whole file atomically, so a
// reader in another process sees no receipt or a complete one). Thread-safe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"

namespace quillbay {

struct PlanReceipt {
  enum class Status { cleaned, declined };

  std::string plan;  // the plan id, also the file name
  Status status = Status::declined;
  Date date{};
  std::int64_t approved = 0;                    // items cleaned as approved
  std::vector<std::string> unticked;            // plan items the user unticked
  std::map<std::string, std::string> skipped;   // item id -> why it was left alone
  std::int64_t cleared = 0;                     // bytes removed, as the clean estimated them
  std::int64_t movedToTrash = 0;                // bytes of it now in the Trash
  std::int64_t freeSpaceChange = 0;             // measured; may be negative
  std::map<std::string, std::string> failures;  // item id -> why it failed or was refused

  bool operator==(const PlanReceipt&) const = default;

  // "<data folder>/receipts". Computed on each call; creates nothing.
  static std::filesystem::path directory();

  // Writes <folder>/<plan>.json (folder default: directory(), created with its parents)
  // pretty-printed with sorted keys, whole and atomically, replacing an earlier receipt of
  // the plan. Throws std::invalid_argument for a plan id that load() would refuse (nothing
  // is written then, so no id reaches outside the folder), std::filesystem::filesystem_error
  // when the folder cannot be created and std::runtime_error when a text is not valid UTF-8
  // or the file cannot be written.
  void save(const std::optional<std::filesystem::path>& folder = std::nullopt) const;

  // The receipt of `plan` from <folder>/<plan>.json (folder default: directory()), or nothing
  // when the id is not one plain file-name component, the file is missing or unreadable, or
  // its content does not decode (a missing key, a value of the wrong kind, an unknown status,
  // a date that is not strict ISO-8601 with whole seconds). Never throws.
  static std::optional<PlanReceipt> load(
      const std::string& plan, const std::optional<std::filesystem::path>& folder = std::nullopt);

  // One paragraph for an agent or a person: for a declined plan the sentence naming it, for a
  // cleaned one the counts and sizes with the clauses that apply.
  std::string summary() const;

  // The object handed to agents: the ten stored members (date as ISO-8601 text) and
  // "summary". Never fails.
  nlohmann::json jsonText() const;
};

// "cleaned" / "declined"; parse is case-sensitive and gives nothing for any other text.
std::string_view toString(PlanReceipt::Status value);
std::optional<PlanReceipt::Status> parsePlanReceiptStatus(std::string_view text);

}  // namespace quillbay
