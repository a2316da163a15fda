// A list adapter whose rows carry why buttons: it answers, for a row's key, the attribution
// that the button's popover explains. Main thread only.
#pragma once

#include <QString>
#include <optional>

#include "core/sessions/attributor.h"

namespace quillbay {

class WhySource {
 public:
  virtual ~WhySource() = default;
  // Nothing when the key names no row any more.
  virtual std::optional<Attribution> whyAttribution(const QString& key) const = 0;
};

}  // namespace quillbay
