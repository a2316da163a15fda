/*
 * Measures a volume's space through statvfs, derives the purgeable and used shares from it, and
 * stores the figures as JSON. Both ways of building a status, from a live volume or from given
 * values, go through fromValues(), which keeps the important space at or above the free space.
 * Decoded values bypass that step, so the derived figures guard against negative and extreme
 * numbers themselves.
 */
#include "core/platform/volume_status.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/platform/json_util.h"

namespace quillbay {

namespace {

// Blocks × block size, held at the largest 64-bit count on the (theoretical) overflow.
std::int64_t bytesOf(std::uint64_t blocks, std::uint64_t blockSize) {
  std::uint64_t bytes = 0;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The second test matters too: a product can fit in 64 unsigned bits and still be too large for
  // the signed result.
  if (__builtin_mul_overflow(blocks, blockSize, &bytes) || bytes > kMax) bytes = kMax;
  return static_cast<std::int64_t>(bytes);
}

// One body serves both JSON types; ordered_json keeps the keys in the order written here.
// `reserved` is not stored.
template <typename Json>
void encode(Json& out, const VolumeStatus& status) {
  out = Json::object();
  out["total"] = status.total;
  out["free"] = status.free;
  out["availableForImportant"] = status.availableForImportant;
  out["date"] = toIso8601(status.date);
}

template <typename Json>
void decode(const Json& in, VolumeStatus& status) {
  auto size = [&in](const char* key) {
    const Json& value = in.at(key);
    const std::optional<std::int64_t> fits = json::int64Of(value);
    if (!fits)
      throw Json::type_error::create(302, std::string(key) + " must be a 64-bit integer", &value);
    return *fits;
  };
  // Filled apart and assigned at the end, so a missing key or a wrong type throws with the
  // caller's `status` unchanged.
  VolumeStatus decoded;
  decoded.total = size("total");
  decoded.free = size("free");
  decoded.availableForImportant = size("availableForImportant");
  const Json& date = in.at("date");
  std::optional<Date> parsed;
  if (date.is_string()) parsed = parseIso8601(date.template get<std::string>());
  if (!parsed) throw Json::type_error::create(302, "date must be ISO-8601 text", &date);
  decoded.date = *parsed;
  status = decoded;
}

}  // namespace

std::int64_t VolumeStatus::purgeable() const {
  if (availableForImportant <= free) return 0;
  // Extreme stored values saturate instead of overflowing.
  std::int64_t difference = 0;
  // Overflow needs a negative `free`, as with the largest 64-bit value minus -1; since the
  // difference is positive here, the largest value is the nearest one.
  if (__builtin_sub_overflow(availableForImportant, free, &difference))
    return std::numeric_limits<std::int64_t>::max();
  return difference;
}

// The share of the space open to ordinary users that is taken, leaving reserved blocks out of the
// whole. With total 100, reserved 5 and free 19, usable is 95, used is 76 and the result 0.8. A
// volume without usable space gives 0, which also avoids dividing by zero.
double VolumeStatus::usedFraction() const {
  // In doubles: the difference of two extreme 64-bit values would overflow.
  const double usable = static_cast<double>(total) - static_cast<double>(std::max<std::int64_t>(reserved, 0));
  if (usable <= 0) return 0;
  double used = std::max(usable - static_cast<double>(free), 0.0);
  return used / usable;
}

std::optional<VolumeStatus> VolumeStatus::fromValues(std::optional<std::int64_t> total,
                                                     std::optional<std::int64_t> available,
                                                     std::optional<std::int64_t> important,
                                                     Date date) {
  if (!total || !available) return std::nullopt;
  VolumeStatus status;
  status.total = *total;
  status.free = *available;
  // Important space below the available space is raised to it: 50 against 80 becomes 80, so
  // purgeable() is then 0.
  status.availableForImportant = important ? std::max(*important, *available) : *available;
  status.date = date;
  return status;
}

std::optional<VolumeStatus> VolumeStatus::read(const std::filesystem::path& at) {
  struct statvfs info {};
  if (at.empty() || ::statvfs(at.c_str(), &info) != 0) return std::nullopt;
  // statvfs counts blocks in units of f_frsize; f_bsize stands in only when that is zero.
  std::uint64_t blockSize = info.f_frsize ? info.f_frsize : info.f_bsize;
  std::int64_t total = bytesOf(info.f_blocks, blockSize);
  std::int64_t available = bytesOf(info.f_bavail, blockSize);
  // Linux purges nothing on demand: space for important use is the free space.
  auto status = fromValues(total, available, available, std::chrono::system_clock::now());
  // Free blocks beyond those available to ordinary users are the reserved ones. The counts are
  // unsigned, so the comparison must come before the subtraction, which would otherwise wrap to a
  // huge number.
  if (status && info.f_bfree > info.f_bavail)
    status->reserved = bytesOf(info.f_bfree - info.f_bavail, blockSize);
  return status;
}

// Takes the reserved space alone, without building a status; an empty path or a failed lookup
// counts as 0.
std::int64_t VolumeStatus::reservedBytes(const std::filesystem::path& at) {
  struct statvfs info {};
  if (at.empty() || ::statvfs(at.c_str(), &info) != 0 || info.f_bfree < info.f_bavail) return 0;
  const std::uint64_t blockSize = info.f_frsize ? info.f_frsize : info.f_bsize;
  return bytesOf(info.f_bfree - info.f_bavail, blockSize);
}

void to_json(nlohmann::json& out, const VolumeStatus& status) {
  encode(out, status);
}
void to_json(nlohmann::ordered_json& out, const VolumeStatus& status) {
  encode(out, status);
}
void from_json(const nlohmann::json& in, VolumeStatus& status) {
  decode(in, status);
}
void from_json(const nlohmann::ordered_json& in, VolumeStatus& status) {
  decode(in, status);
}

}  // namespace quillbay
