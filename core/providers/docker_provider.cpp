// The DockerProvider helpers shared by its scan and its clean: reading the active context,
// size texts and item tokens, and finding the state volumes of deleted builders.
#include "core/providers/docker_provider.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "core/platform/atomic_file.h"
#include "core/platform/json_util.h"
#include "core/platform/paths.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"

namespace quillbay {

namespace {

// Used for whole command outputs, which may end in a line break; parseSize trims spaces and tabs
// only, so a line break left after a unit makes the size read as 0.
constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";
constexpr std::string_view kBuilderVolumePrefix = "buildx_buildkit_";
constexpr std::string_view kBuilderVolumeSuffix = "_state";

// Splits at `separator`, dropping empty pieces; only pieces kept count towards maxSplits,
// and whatever follows the last counted cut stays whole in the final piece.
std::vector<std::string_view> splitDroppingEmpty(std::string_view text, char separator,
                                                 std::size_t maxSplits) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != separator) continue;
    const bool kept = i > start;
    if (kept) pieces.push_back(text.substr(start, i - start));
    start = i + 1;
    if (kept && pieces.size() == maxSplits) break;
  }
  // An empty remainder adds no piece, so "images|default|" yields two pieces, which tokenParts
  // rejects.
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

// The whole text as a decimal number; nothing when any of it is not part of one.
std::optional<double> readNumber(std::string_view text) {
  // from_chars accepts no leading plus, so one is removed here. The sign check keeps "+-5" from
  // being read as -5.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
    text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // A number that stops early, as in "1.5x", or one out of a double's range counts as unreadable.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Truncated toward zero; the tools never print sizes outside 64 bits, so clamping is enough.
std::int64_t truncatedBytes(double value) {
  // from_chars also reads "inf" and "nan", and converting those to an integer is undefined.
  if (!std::isfinite(value)) return 0;
  // Slightly below 2^63 (about 9.223e18), so a value that passes both checks fits the cast.
  constexpr double kLimit = 9.2e18;
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// Volume name -> bytes from `docker system df -v --format {{json .}}`; empty unless the
// output is one object whose "Volumes" is an array of objects.
std::map<std::string, std::int64_t> volumeSizes(const std::string& output) {
  std::map<std::string, std::int64_t> sizes;
  // Output that does not parse becomes JSON null, which the object check turns into an empty map.
  const nlohmann::json root = json::parse(output).value_or(nullptr);
  if (!root.is_object()) return sizes;
  const auto volumes = root.find("Volumes");
  if (volumes == root.end() || !volumes->is_array()) return sizes;
  // Checked in a pass of its own so that one malformed entry discards the whole list before any
  // size is stored.
  for (const nlohmann::json& volume : *volumes) {
    if (!volume.is_object()) return {};
  }
  for (const nlohmann::json& volume : *volumes) {
    const auto name = volume.find("Name");
    const auto size = volume.find("Size");
    // An entry without a text name or size is skipped alone; volumeIsUnused then reports 0 bytes
    // for that volume.
    if (name == volume.end() || size == volume.end()) continue;
    if (!name->is_string() || !size->is_string()) continue;
    sizes[name->get<std::string>()] = DockerProvider::parseSize(size->get<std::string>());
  }
  return sizes;
}

}  // namespace

std::optional<DockerProvider::Context> DockerProvider::parseContext(std::string_view output) {
  const std::string_view text = platform::trimmedView(output, kWhiteSpace);
  // An empty host prints as "default|", and the closing bar rejects it here.
  if (text.empty() || text.front() == '|' || text.back() == '|') return std::nullopt;
  const std::size_t bar = text.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  Context context{std::string(text.substr(0, bar)), std::string(text.substr(bar + 1))};
  if (context.name.empty() || context.host.empty()) return std::nullopt;
  return context;
}

std::int64_t DockerProvider::parseSize(std::string_view text) {
  text = platform::trimmedView(text, " \t");
  // "2.3GB (45%)" is cut to "2.3GB"; without a space, find gives npos and the whole text is the
  // word.
  const std::string_view word = text.substr(0, text.find(' '));
  struct Unit {
    std::string_view suffix;
    double factor;
  };
  // The order matters: the other units also end in "B", so with "B" first "512kB" would leave
  // "512k", which is unreadable and gives 0.
  static constexpr Unit kUnits[] = {{"TB", 1e12}, {"GB", 1e9}, {"MB", 1e6},
                                    {"kB", 1e3},  {"KB", 1e3}, {"B", 1}};
  for (const Unit& unit : kUnits) {
    if (!word.ends_with(unit.suffix)) continue;
    const std::optional<double> number =
        readNumber(word.substr(0, word.size() - unit.suffix.size()));
    // The first matching unit decides: "1.5GB" gives 1500000000, while "xGB" gives 0 without
    // trying "B".
    return number ? truncatedBytes(*number * unit.factor) : 0;
  }
  // Without a unit the number is taken as bytes, so "512" gives 512.
  const std::optional<double> number = readNumber(word);
  return number ? truncatedBytes(*number) : 0;
}

std::optional<DockerProvider::TokenParts> DockerProvider::tokenParts(std::string_view token) {
  const std::vector<std::string_view> pieces = splitDroppingEmpty(token, '|', 2);
  if (pieces.size() != 3) return std::nullopt;
  return TokenParts{std::string(pieces[0]), std::string(pieces[1]), std::string(pieces[2])};
}

std::vector<DockerProvider::OrphanVolume> DockerProvider::orphanedBuilderVolumes(
    const std::string& contextName) {
  const Shell::Output listing =
      Shell::run("docker", {"--context", contextName, "volume", "ls", "--format", "{{.Name}}"}, 30);
  if (!listing.succeeded()) return {};
  std::vector<std::string> candidates;
  for (std::string_view name : platform::splitDroppingEmpty(listing.out, '\n')) {
    if (name.starts_with(kBuilderVolumePrefix) && name.ends_with(kBuilderVolumeSuffix))
      candidates.emplace_back(name);
  }
  // Stops before the builder and size listings, which serve only these candidates.
  if (candidates.empty()) return {};

  const std::string builders =
      Shell::run("docker", {"--context", contextName, "buildx", "ls"}, 30).out;
  const std::map<std::string, std::int64_t> sizes = volumeSizes(
      Shell::run("docker",
                 {"--context", contextName, "system", "df", "-v", "--format", "{{json .}}"}, 120)
          .out);

  // The builder and size listings are shared by the candidates, but each one not ruled out by its
  // name costs a container listing of its own.
  std::vector<OrphanVolume> orphans;
  for (const std::string& name : candidates) {
    if (std::optional<OrphanVolume> orphan = volumeIsUnused(name, builders, contextName, sizes))
      orphans.push_back(std::move(*orphan));
  }
  return orphans;
}

std::optional<DockerProvider::OrphanVolume> DockerProvider::volumeIsUnused(
    const std::string& volume, const std::string& builders, const std::string& contextName,
    const std::map<std::string, std::int64_t>& sizes) {
  std::string builder;
  // Prefix and suffix can share an underscore: "buildx_buildkit_state" passes both name tests with
  // 21 characters, though the two need 22. The unsigned length below would then wrap, so the
  // builder stays empty instead.
  if (volume.size() >= kBuilderVolumePrefix.size() + kBuilderVolumeSuffix.size()) {
    builder =
        volume.substr(kBuilderVolumePrefix.size(),
                      volume.size() - kBuilderVolumePrefix.size() - kBuilderVolumeSuffix.size());
  }
  // An empty builder is found in any text, so a name we cannot read is never offered.
  if (builders.find(builder) != std::string::npos) return std::nullopt;

  const Shell::Output containers = Shell::run(
      "docker", {"--context", contextName, "ps", "-aq", "--filter", "volume=" + volume}, 15);
  // Only a listing that worked can vouch that no container, running or stopped, uses it.
  if (!containers.succeeded()) return std::nullopt;
  // With -q the listing holds only container ids, so anything but white space means the volume is
  // in use.
  if (!platform::trimmedView(containers.out, kWhiteSpace).empty()) return std::nullopt;

  std::string display = builder;
  // For display only: "mybuilder0" is shown as "mybuilder", and just one digit goes, so "ci12"
  // becomes "ci1". The volume keeps its full name for removal.
  if (!display.empty() && display.back() >= '0' && display.back() <= '9') display.pop_back();
  const auto size = sizes.find(volume);
  return OrphanVolume{volume, display, size == sizes.end() ? 0 : size->second};
}

std::filesystem::path DockerProvider::diskImagePath() {
  const std::filesystem::path home = platform::homeFolder();
  const std::filesystem::path mac =
      home / "Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw";
  // Docker Desktop for Linux keeps the same disk image in its own folder.
  const std::filesystem::path linux = home / ".docker/desktop/vms/0/data/Docker.raw";
  std::error_code error;
  // The Mac path is also the answer when neither file exists, so callers must test for existence
  // themselves, as compactDiskImage does. The error code keeps a failed lookup from throwing.
  if (!std::filesystem::exists(mac, error) && std::filesystem::exists(linux, error)) return linux;
  return mac;
}

std::optional<DockerProvider::Context> DockerProvider::unchosenDefaultContext(
    const std::filesystem::path& home) {
  for (const char* name : {"DOCKER_HOST", "DOCKER_CONTEXT"}) {
    const char* value = std::getenv(name);
    // A variable set to empty text counts as unset; other values, even "default", leave the answer
    // to the docker tool.
    if (value && *value) return std::nullopt;
  }
  const char* configFolder = std::getenv("DOCKER_CONFIG");
  const std::filesystem::path config =
      (configFolder && *configFolder ? std::filesystem::path(configFolder) : home / ".docker") /
      "config.json";
  std::error_code error;
  // A missing file sets no error and skips the block. When existence cannot be determined, the
  // read is tried, and its failure gives nothing rather than a guessed default.
  if (std::filesystem::exists(config, error) || error) {
    const std::optional<std::string> text =
        platform::readFile(config, nullptr, platform::kSmallForeignFileCap);
    if (!text) return std::nullopt;
    const nlohmann::json object = json::parse(*text).value_or(nullptr);
    if (!object.is_object()) return std::nullopt;
    const auto current = object.find("currentContext");
    // An absent, empty or "default" entry passes. The type is tested first because get would throw
    // on a non-string, which counts as a choice.
    if (current != object.end() &&
        !(current->is_string() && (current->get<std::string>().empty() || *current == "default"))) {
      return std::nullopt;
    }
  }
  // clean compares a token's name and host with the active engine's as plain text, so this must be
  // spelled just as `docker context inspect` reports it, scheme included.
  return Context{"default", "unix:///var/run/docker.sock"};
}

}  // namespace quillbay
