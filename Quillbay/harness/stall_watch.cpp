#include "Quillbay/harness/stall_watch.h"

namespace quillbay {

void StallWatch::start() {}

}  // namespace quillbay
