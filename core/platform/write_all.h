// Writing a whole buffer through a file descriptor. Thread-safe (as the descriptor allows).
#pragma once

#include <string_view>

namespace quillbay::platform {

// Writes all of `bytes` to `fd`, going on after short writes and EINTR. True when every byte
// went; false on the first other failure, errno then says which.
bool writeAll(int fd, std::string_view bytes);

}  // namespace quillbay::platform
