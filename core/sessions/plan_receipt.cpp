/*
 * Keeps the outcome of a plan as one JSON file named after the plan's id, reads it back, and words
 * it as a short English summary. Saving reports trouble by throwing, while loading answers with no
 * receipt when the id, the file or its content is unusable. The summary is worked out from the
 * fields on request and is not part of the stored file.
 */
#include "core/sessions/plan_receipt.h"

#include <fmt/format.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/platform/atomic_file.h"
#include "core/platform/file_name.h"
#include "core/platform/json_util.h"
#include "core/scan/app_support.h"
#include "core/vocabulary/byte_format.h"
#include "core/vocabulary/name_table.h"

namespace quillbay {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Thrown inside decoding only; load() turns it into "no receipt".
struct Undecodable {};

// A missing key ends the whole decoding, so no caller has to handle an absent member.
const Json& member(const Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) throw Undecodable{};
  return *found;
}

std::string text(const Json& value) {
  if (!value.is_string()) throw Undecodable{};
  return value.get<std::string>();
}

std::int64_t int64(const Json& value) {
  if (auto n = json::int64Of(value)) return *n;
  throw Undecodable{};
}

// One value that is not a string refuses the whole map; an empty object gives an empty map.
std::map<std::string, std::string> textMap(const Json& value) {
  if (!value.is_object()) throw Undecodable{};
  std::map<std::string, std::string> out;
  for (const auto& [key, element] : value.items()) out[key] = text(element);
  return out;
}

// All or nothing: a member that is missing or of the wrong type throws, so a half-filled receipt
// never gets out. Members not asked for here are ignored.
PlanReceipt decode(const Json& in) {
  if (!in.is_object()) throw Undecodable{};
  PlanReceipt receipt;
  receipt.plan = text(member(in, "plan"));
  auto status = parsePlanReceiptStatus(text(member(in, "status")));
  if (!status) throw Undecodable{};
  receipt.status = *status;
  auto date = parseIso8601(text(member(in, "date")));
  if (!date) throw Undecodable{};
  receipt.date = *date;
  receipt.approved = int64(member(in, "approved"));
  const Json& unticked = member(in, "unticked");
  if (!unticked.is_array()) throw Undecodable{};
  for (const Json& id : unticked) receipt.unticked.push_back(text(id));
  receipt.skipped = textMap(member(in, "skipped"));
  receipt.cleared = int64(member(in, "cleared"));
  receipt.movedToTrash = int64(member(in, "movedToTrash"));
  receipt.freeSpaceChange = int64(member(in, "freeSpaceChange"));
  receipt.failures = textMap(member(in, "failures"));
  return receipt;
}

// The ten stored members; jsonText() adds the summary.
Json encode(const PlanReceipt& receipt) {
  // The keys must stay the same as those decode() asks for, since it requires each of them; a key
  // renamed on one side only makes saved receipts unloadable.
  return Json{{"plan", receipt.plan},
              {"status", toString(receipt.status)},
              {"date", toIso8601(receipt.date)},
              {"approved", receipt.approved},
              {"unticked", receipt.unticked},
              {"skipped", receipt.skipped},
              {"cleared", receipt.cleared},
              {"movedToTrash", receipt.movedToTrash},
              {"freeSpaceChange", receipt.freeSpaceChange},
              {"failures", receipt.failures}};
}

// "1 item", "0 items", "3 items".
std::string items(std::int64_t count) {
  // Only exactly 1 takes the singular.
  return fmt::format("{} item{}", count, count == 1 ? "" : "s");
}

}  // namespace

// Serves both writing and parsing, so changing a name here makes receipts already stored under the
// old one fail to load.
constexpr NameTable<PlanReceipt::Status, 2> kStatusNames{{
    {PlanReceipt::Status::cleaned, "cleaned"},
    {PlanReceipt::Status::declined, "declined"},
}};

std::string_view toString(PlanReceipt::Status value) {
  return nameOf(kStatusNames, value);
}

std::optional<PlanReceipt::Status> parsePlanReceiptStatus(std::string_view text) {
  return valueOf(kStatusNames, text);
}

fs::path PlanReceipt::directory() {
  return AppSupport::directory() / "receipts";
}

void PlanReceipt::save(const std::optional<fs::path>& folder) const {
  // The id comes from a plan file an agent may have written: "../x" must never name a file
  // outside the folder, and a receipt that load() would refuse is of no use to anyone.
  if (!platform::isPlainFileName(plan))
    throw std::invalid_argument("Not a usable plan id: " + plan);
  // directory() is evaluated even when a folder is given, because value_or takes its fallback as
  // an ordinary argument.
  fs::path target = folder.value_or(directory());
  fs::create_directories(target);  // throws filesystem_error with the platform's reason

  std::string bytes;
  try {
    // Strict: a text that is not UTF-8 fails the save instead of being stored altered.
    bytes = json::escapeSlashes(encode(*this).dump(2, ' ', false, Json::error_handler_t::strict));
  } catch (const Json::type_error&) {
    // The JSON library's exception does not derive from std::runtime_error, so it is translated;
    // callers then catch the same type as for a failed write below.
    throw std::runtime_error("The receipt holds a text that is not valid UTF-8");
  }
  std::string error;
  if (!platform::writeFileAtomically(target / (plan + ".json"), bytes, &error))
    throw std::runtime_error(error);
}

std::optional<PlanReceipt> PlanReceipt::load(const std::string& plan,
                                             const std::optional<fs::path>& folder) {
  // The same test as in save(), but an unusable id here simply means that there is no receipt.
  if (!platform::isPlainFileName(plan)) return std::nullopt;
  auto bytes = platform::readFile(folder.value_or(directory()) / (plan + ".json"), nullptr,
                                  platform::kReceiptCap);
  if (!bytes) return std::nullopt;
  auto parsed = json::parse(*bytes);
  if (!parsed) return std::nullopt;
  try {
    return decode(*parsed);
  } catch (const Undecodable&) {
    return std::nullopt;
  }
}

// Optional parts appear only when they have something to tell. With approved 3, one unticked id,
// two skipped and no failures, the text starts "Tidied 3 items (", and after the free space
// sentence come "The user kept 1 item." and "2 left alone because they changed after the plan."
std::string PlanReceipt::summary() const {
  // A declined plan returns before any count is looked at, whatever the other fields hold.
  if (status == Status::declined)
    return "The user looked at plan " + plan + " and chose not to tidy anything.";
  std::string out = "Tidied " + items(approved);
  out += " (" + ByteFormat::string(cleared);
  // Worded as a share of the cleared amount, not as an addition to it.
  if (movedToTrash > 0) out += ", " + ByteFormat::string(movedToTrash) + " of it in the Trash";
  out += "); free space changed by " + ByteFormat::signedString(freeSpaceChange) + ".";
  if (!unticked.empty())
    out += " The user kept " + items(static_cast<std::int64_t>(unticked.size())) + ".";
  if (!skipped.empty())
    out += fmt::format(" {} left alone because they changed after the plan.", skipped.size());
  if (!failures.empty()) out += fmt::format(" {} couldn't be removed.", failures.size());
  return out;
}

Json PlanReceipt::jsonText() const {
  Json out = encode(*this);
  // Added to the fresh object only; the receipt and its file stay as they are.
  out["summary"] = summary();
  return out;
}

}  // namespace quillbay
