// The four tools the server offers coding agents (plan_cleanup, open_plan, get_receipt,
// explain_item): their table, the call by name and the wrapping of every outcome into one
// text item. Tools call the core and know nothing of JSON-RPC. No tool removes anything.
// callTool blocks for as long as the tool runs; call it from one thread at a time.
#pragma once

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace quillbay::cli::mcp {

using Json = nlohmann::json;

// Waits up to the given time between receipt reads; true when the wait must end now (the
// request was cancelled or the client went away).
using Pause = std::function<bool(std::chrono::milliseconds)>;

// The longest a receipt is waited for, in seconds.
inline constexpr int kMaxReceiptWait = 600;

// The tool descriptions in the order tools/list gives them; built once.
const Json& toolTable();

// {"content": [{"type": "text", "text": T}], "isError": flag}; T is a string value itself,
// anything else pretty-printed with sorted keys and plain slashes.
Json toolResult(const Json& value, bool isError);

// Runs the tool called `name` (compared exactly) with `arguments`; an unknown name, a
// missing argument, a failure and a thrown exception all come back as an error result, never
// as an exception. `pause` is used by get_receipt's wait only.
Json callTool(const std::string& name, const Json& arguments, const Pause& pause);

// get_receipt's wait: "wait_seconds" when it is a whole number of 0 or more (5.0 counts),
// capped at kMaxReceiptWait; 0 for anything else (negative, fractional, text, absent).
int receiptWaitSeconds(const Json& arguments);

}  // namespace quillbay::cli::mcp
