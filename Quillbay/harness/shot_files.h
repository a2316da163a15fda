// The files the screenshot harness shares with an outside capturer, all directly in the
// harness folder: "<shot>.req" holds the number of the window to photograph and is deleted
// by the capturer once the picture is taken; "missed.txt" lists the shots not taken.
// File errors are ignored throughout: a harness run goes on whatever the disk says.
// Main thread only (the waits run on Scheduler::main()).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quillbay::ShotFiles {

// "<folder>/<shot>.req".
std::filesystem::path requestPath(const std::filesystem::path& folder, std::string_view shot);

// Writes the window number in decimal, no line end, atomically (an older request of that
// name is replaced). False when it could not be written.
bool writeRequest(const std::filesystem::path& folder, std::string_view shot,
                  std::uint64_t windowNumber);

// Waits while the request file exists: up to 60 looks, 0.15 s apart, a look that finds it
// gone ending the wait (9 s at most). `done` gets true when the file went, false when it is
// still there.
void waitForRequest(const std::filesystem::path& request, std::function<void(bool served)> done);

// Appends "<shot>: <reason>\n" to "missed.txt"; creates the file (atomically) when it cannot
// be opened, as when it does not exist yet.
void noteMissed(const std::filesystem::path& folder, std::string_view shot,
                std::string_view reason);

}  // namespace quillbay::ShotFiles
