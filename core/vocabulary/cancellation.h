// IsCancelled: how long-running work learns it should stop. The work asks it between steps
// (per folder entry, per item, per file) and winds down once it answers true; an empty one
// never cancels. It may be asked from worker threads, so what it reads must be safe there.
#pragma once

#include <functional>

namespace quillbay {

using IsCancelled = std::function<bool()>;

}  // namespace quillbay
