// `receipt <plan-id> [--wait [seconds]] [--json]`: what the user did with a plan, read from
// the receipt the application writes, optionally waiting for it. Only reads; a plan without
// a receipt (also one that never existed) is pending, which is not an error.
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "cli/commands.h"
#include "cli/output.h"
#include "core/sessions/plan_receipt.h"

namespace quillbay::cli {

namespace {

constexpr double kBareWait = 300;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Seconds from text that is wholly a plain decimal, [+-]?digits[.digits]; nothing for anything
// else ("inf", "nan", "1e3", "0x10", " 5"), so only a number a person typed counts.
std::optional<double> plainDecimal(std::string_view text) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const std::string_view number = text.substr(at);
  std::size_t integer = 0;
  while (integer < number.size() && isDigit(number[integer])) ++integer;
  if (integer == 0) return std::nullopt;
  if (integer < number.size()) {
    if (number[integer] != '.') return std::nullopt;
    std::size_t fraction = integer + 1;
    while (fraction < number.size() && isDigit(number[fraction])) ++fraction;
    if (fraction == integer + 1 || fraction != number.size()) return std::nullopt;
  }
  double value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too many digits for a double: huge unless the integer part is all zeros (then tiny).
    const bool huge = number.substr(0, integer).find_first_not_of('0') != std::string_view::npos;
    value = huge ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc() || end != number.data() + number.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

// 0 without "--wait"; the number after it when it is a plain decimal; otherwise 300.
double waitSeconds(const Invocation& invocation) {
  auto index = invocation.flagIndex("--wait");
  if (!index) return 0;
  const auto& args = invocation.args();
  if (*index + 1 >= args.size()) return kBareWait;
  return plainDecimal(args[*index + 1]).value_or(kBareWait);
}

// now + seconds on the monotonic clock, held at the clock's last point when the sum would
// not fit (a wait of 1e30 s means "until the receipt comes").
std::chrono::steady_clock::time_point deadlineAfter(double seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  if (!(seconds > 0)) return now;
  const double room = std::chrono::duration<double>(Clock::time_point::max() - now).count();
  if (seconds >= room - 1) return Clock::time_point::max();
  return now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

int receiptCommand(const Invocation& invocation) {
  const auto& args = invocation.args();
  if (args.size() < 2) {
    const Command* command = findCommand(invocation);
    printLine(command ? command->usage : "");
    return 2;
  }
  // The argument right after the subcommand, whatever it is ("--wait" included).
  const std::string& plan = args[1];
  const auto deadline = deadlineAfter(waitSeconds(invocation));

  while (true) {
    if (auto receipt = PlanReceipt::load(plan)) {
      if (invocation.json()) {
        printJSON(receipt->jsonText());
      } else {
        printLine(receipt->summary());
      }
      return 0;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  if (invocation.json()) {
    printJSON(nlohmann::json{{"plan", plan}, {"status", "pending"}});
  } else {
    printLine("Plan " + plan + ": the user hasn't finished with it yet.");
  }
  return 0;
}

}  // namespace quillbay::cli
