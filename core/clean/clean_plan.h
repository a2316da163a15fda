// A clean plan: a saved preview of a clean (which recipes were scanned and exactly which
// items, with their size and date at preview time), kept one per file in the plans folder
// and valid for one day. A plan is a plain value; save and load touch only the file
// system and hold no lock, so any thread or process may call them at the same time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/platform/clock.h"
#include "core/platform/dates.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

struct CleanPlan {
  // One planned item as the preview saw it; `id` is the key of reconciliation.
  struct Item {
    std::string id;
    std::string recipe;
    std::string label;
    std::optional<std::string> path;  // absent for tool objects without a location
    std::int64_t bytes = 0;
    std::optional<Date> modified;

    bool operator==(const Item&) const = default;
  };

  // Why a plan cannot be used; what() is the user's message naming the id.
  class LoadError : public std::runtime_error {
   public:
    enum class Kind { notFound, expired };

    static LoadError notFound(const std::string& id);
    static LoadError expired(const std::string& id);

    Kind kind() const { return kind_; }
    const std::string& id() const { return id_; }

   private:
    LoadError(Kind kind, const std::string& id, const std::string& message);
    Kind kind_;
    std::string id_;
  };

  // A plan file that exists but is not a plan (bad JSON, a missing key, a wrong type,
  // a date that does not parse).
  class DecodeError : public std::runtime_error {
   public:
    DecodeError();
  };

  // Held against a fresh scan; defined in core/clean/plan_reconciliation.h.
  struct Reconciled;

  // Both rules of a plan's life: a plan older than this no longer loads, and a save
  // prunes files last modified longer ago than this.
  static constexpr std::chrono::seconds maxAge{86'400};

  std::string id;
  Date created{};
  std::vector<std::string> recipes;  // one per finding, in finding order
  std::vector<Item> items;           // finding by finding, each in item order

  CleanPlan() = default;
  // recipes = each finding's recipe id (also for findings without items); items = one Item
  // per entry of each finding's `items` (guards, notes and kept items are not looked at)
  // that a plan can hold: an item unstorable() names is left out, never stored altered.
  CleanPlan(std::string id, Date created, const std::vector<Finding>& findings);

  // Why a plan cannot hold `item`, or nothing when it can. A plan file is text, and a name
  // that is not valid UTF-8 would come back as another name, one that no scan finds.
  static std::optional<std::string> unstorable(const FindingItem& item);

  // Sum of the items' bytes; 0 for no items.
  std::int64_t totalBytes() const;

  // A fresh id for a new plan: 8 lowercase hexadecimal characters, drawn at random.
  static std::string newId();

  // The default plans folder: AppSupport::directory()/"plans". Creates nothing.
  static std::filesystem::path directory();

  // Writes the plan to <folder>/<id>.json (folder default: directory(), created with its
  // parents) whole and atomically, then deletes the other plan files of the folder (named
  // "<8 lowercase hex>.json", nothing else) last modified more than maxAge before `now`;
  // pruning never fails the save. Throws std::invalid_argument when the id is not one plain
  // file-name component, std::filesystem::filesystem_error when the folder cannot be
  // created or opened and std::runtime_error when the folder is a symbolic link (never
  // followed), a text of the plan is not valid UTF-8 or the file cannot be written (nothing
  // is written or pruned then).
  void save(const std::optional<std::filesystem::path>& folder = std::nullopt,
            Date now = platform::systemClock().now()) const;

  // Reads <folder>/<id>.json (folder default: directory()). Throws LoadError::notFound for
  // an id that is not one plain file-name component or a file that is missing or
  // unreadable, DecodeError for a file that is not a plan, and LoadError::expired when
  // `now` is more than maxAge after the plan's `created`. Exactly maxAge, and a `created`
  // in the future, still load. The stored id is returned as stored.
  static CleanPlan load(const std::string& id,
                        const std::optional<std::filesystem::path>& folder = std::nullopt,
                        Date now = platform::systemClock().now());

  // The plan against fresh findings; see core/clean/plan_reconciliation.h.
  Reconciled reconcile(const std::vector<Finding>& fresh) const;
};

// The file's object: keys "created", "id", "items", "recipes"; an item's "modified" and
// "path" are left out when absent. Dates are ISO-8601 text in UTC with whole seconds.
void to_json(nlohmann::json& out, const CleanPlan::Item& item);
void to_json(nlohmann::json& out, const CleanPlan& plan);
// Every required key must hold its own type; an absent or null "path"/"modified" is
// none. Throws CleanPlan::DecodeError otherwise. Unknown keys are ignored.
void from_json(const nlohmann::json& in, CleanPlan::Item& item);
void from_json(const nlohmann::json& in, CleanPlan& plan);

}  // namespace quillbay

template <>
struct std::hash<quillbay::CleanPlan::Item> {
  std::size_t operator()(const quillbay::CleanPlan::Item& item) const noexcept;
};
