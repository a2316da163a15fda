// The stall watch: with "--stall-log" and a file, logs every late answer of the main
// thread to a ping. Started first in the launch sequence.
#pragma once

namespace quillbay {

class StallWatch {
 public:
  static void start();
};

}  // namespace quillbay
