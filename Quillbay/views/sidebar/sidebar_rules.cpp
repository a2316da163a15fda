/*
 * Works out what a section row and the disk meter display by reading the model, which stays
 * unchanged. Running work is tested first and hides a section's figure behind a spinner, so
 * figures are formatted only for an idle section. Without a volume reading there is no meter state
 * at all, and the caller decides how to show that.
 */
#include "Quillbay/views/sidebar/sidebar_rules.h"

#include <cmath>

#include "Quillbay/model/app_model.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

bool sectionIsWorking(const AppModel& model, SidebarSection section) {
  switch (section) {
    case SidebarSection::home:
      return false;
    case SidebarSection::tidy:
      return model.scan().scanPhase().isRunning() || model.scan().artifactPhase().isRunning() ||
             model.apps().appsPhase().isRunning();
    case SidebarSection::space:
      return model.scan().deepPhase().isRunning() || model.duplicates().dupPhase().isRunning();
    case SidebarSection::protect:
      return model.protection().protectionPhase().isRunning();
  }
  return false;
}

SidebarBadge sidebarBadge(const AppModel& model, SidebarSection section) {
  if (sectionIsWorking(model, section)) return {SidebarBadge::Kind::Spinner, {}};
  switch (section) {
    case SidebarSection::home:
      return {};
    case SidebarSection::tidy: {
      // Safe bytes and artifact bytes are summed in 64 bits; a total below 1 gives no badge, so an
      // empty result never shows a zero size.
      std::int64_t total = model.scan().safeBytes();
      for (const auto& artifact : model.scan().artifacts()) total += artifact.bytes;
      if (total < 1) return {};
      return {SidebarBadge::Kind::Size, ByteFormat::string(total)};
    }
    case SidebarSection::space: {
      // The empty test must precede front(), which is undefined on an empty list. The badge takes
      // the first entry's delta, not a sum over the list.
      if (model.scan().grew().empty()) return {};
      return {SidebarBadge::Kind::Growth,
              ByteFormat::signedString(model.scan().grew().front().delta())};
    }
    case SidebarSection::protect: {
      auto count = model.protection().flaggedSecurity().size();
      if (count == 0) return {};
      return {SidebarBadge::Kind::Count, std::to_string(count)};
    }
  }
  return {};
}

std::optional<DiskMeterState> diskMeterState(const std::optional<VolumeStatus>& volume) {
  if (!volume) return std::nullopt;
  DiskMeterState state;
  state.visible = true;
  state.fraction = volume->usedFraction();
  state.percent = std::llround(state.fraction * 100);
  // Caution tests the unrounded fraction: 0.904 reads as 90 percent and still sets it, while
  // exactly 0.9 does not.
  state.caution = state.fraction > 0.9;
  state.freeText = ByteFormat::string(volume->free);
  return state;
}

}  // namespace quillbay
