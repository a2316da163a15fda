/*
 * Both operations work through the podman command. A scan asks for the disk usage summary in two
 * tab-separated columns and turns the images row into at most one item; a clean runs a single
 * prune whose result holds for all items passed. When the summary fails, machine folders on disk
 * decide which message the finding carries.
 */
#include "core/providers/podman_provider.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>

#include "core/platform/folder_listing.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"
#include "core/providers/docker_provider.h"

namespace quillbay {

namespace {

using platform::splitDroppingEmpty;

std::string lowercasedType(std::string_view text) {
  return platform::lowercased(platform::trimmedView(text, " \t"));
}

}  // namespace

bool PodmanProvider::hasMachine(const ScanContext& context) {
  // `podman machine init` leaves a folder per machine provider in both places.
  for (const char* folder : {"{XDG_CONFIG_HOME}/containers/podman/machine",
                             "~/.local/share/containers/podman/machine"}) {
    const auto names = platform::tryListNames(context.expand(folder));
    // One entry in either place is enough. An empty folder and one that cannot be listed both
    // count as no machine, and the loop goes on to the next place.
    if (names && !names->empty()) return true;
  }
  return false;
}

Finding PodmanProvider::scan(const Recipe& recipe, const ScanContext& context) const {
  if (!Shell::resolve("podman"))
    return Finding(recipe, {}, {}, std::nullopt, "Podman isn't installed.");
  const Shell::Output usage =
      Shell::run("podman", {"system", "df", "--format", std::string(kUsageFormat)}, 60);
  if (!usage.succeeded()) {
    // Podman runs natively here; only a machine someone set up can be "not running".
    return Finding(recipe, {}, {}, std::nullopt,
                   hasMachine(context) ? "Podman's machine isn't running."
                                       : "Podman couldn't report its disk use.");
  }

  const std::int64_t bytes = reclaimableImageBytes(usage.out);
  // Zero also stands for a summary without an images row, so output in another form offers
  // nothing.
  if (bytes <= 0) return Finding(recipe, {});
  return Finding(
      recipe, {FindingItem::make("images", std::nullopt, "Unused images", "podman image prune -a",
                                 bytes, std::nullopt, "images")});
}

// The -f flag skips podman's confirmation question, which nobody could answer here.
std::map<std::string, std::string> PodmanProvider::clean(
    const std::vector<FindingItem>& items, const ScanContext& /*context*/,
    const std::function<void(const std::string&)>& progress) const {
  std::map<std::string, std::string> failures;
  if (items.empty()) return failures;
  if (progress) progress("Removing unused Podman images");
  // One prune covers every item: they all stand for the same unused images.
  const Shell::Output result = Shell::run("podman", {"image", "prune", "-af"}, 600);
  if (result.succeeded()) return failures;
  for (const FindingItem& item : items) failures[item.id] = result.err;
  return failures;
}

// A row "Images\t1.5GB" splits into "Images" and "1.5GB"; the first is lowercased to match, the
// second goes to Docker's size parser untouched.
std::int64_t PodmanProvider::reclaimableImageBytes(std::string_view output) {
  for (std::string_view line : splitDroppingEmpty(output, '\n')) {
    const std::vector<std::string_view> fields = splitDroppingEmpty(line, '\t');
    // Empty fields are dropped by the split, so a row with a type but no size has one field.
    // Skipping it keeps fields[1] in bounds.
    if (fields.size() < 2) continue;
    if (lowercasedType(fields[0]) == "images") return DockerProvider::parseSize(fields[1]);
  }
  return 0;
}

}  // namespace quillbay
