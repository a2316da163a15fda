// LocalModelsProvider: the cleanup provider of local AI models (Ollama, the Hugging Face hub
// cache, LM Studio). Its scan lists the inventory's models and holds back those in use; its
// clean removes each the way its tool needs, deleting outright (never to the Trash), every
// file put to the safety guard first; the models of Ollama's system service only through
// `ollama rm`. Holds only the system root it reads; thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/providers/local_model.h"
#include "core/scan/in_use_snapshot.h"
#include "core/scan/scan_context.h"
#include "core/vocabulary/cleanup_provider.h"

namespace quillbay {

class LocalModelsProvider final : public CleanupProvider {
 public:
  // `systemRoot` holds Ollama's system service folder ("/" but in tests).
  explicit LocalModelsProvider(std::string systemRoot = "/") : systemRoot_(std::move(systemRoot)) {}

  // Reclaimable bytes below this are not worth offering.
  static constexpr std::int64_t kMinimumBytes = 1'000'000;

  // Failure reasons of the clean.
  static constexpr std::string_view kLoaded = "Loaded in Ollama right now — left alone";
  static constexpr std::string_view kNoCommand =
      "Ollama is running but its command-line tool isn't available — quit Ollama, then tidy "
      "again";
  static constexpr std::string_view kOtherFolder =
      "Ollama is using a different model folder than the one measured — left alone";
  static constexpr std::string_view kOpened = "A running app opened it after the scan — left alone";
  static constexpr std::string_view kGone = "No longer exists";
  static constexpr std::string_view kSystemStore =
      "Ollama's system service keeps this model — only its `ollama rm` can remove it, and that "
      "isn't available now";

  // The inventory's models of context.home as items, largest reclaimable first, with the
  // models in use as kept items. Without models neither Ollama nor the in-use snapshot is
  // asked. Never sets unavailableReason or skippedNote; never fails.
  Finding scan(const Recipe& recipe, const ScanContext& context) const override;

  // Removes the models named by the items' tokens, one after the other, after re-checking
  // that each is still there and not in use. Returns the failures by item id; items without
  // a token are passed over. Never throws.
  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>& items, const ScanContext& context,
      const std::function<void(const std::string&)>& progress) const override;

  // The items (listed) and kept items of the models, each in model order: loaded Ollama
  // models and models in use are kept; others are listed when they free at least
  // kMinimumBytes, else left out.
  static std::pair<std::vector<FindingItem>, std::vector<FindingItem>> items(
      const std::vector<LocalModel>& models, const InUseSnapshot& snapshot,
      const std::set<std::string>& loaded);

 private:
  std::string systemRoot_;
};

}  // namespace quillbay
