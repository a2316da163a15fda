// How the model's observed fields take a whole new value: an equal value is stored without
// telling anyone; a different one is stored and announced. Types without equality, and
// fields the model always announces, use assignAlways. Doubles compare numerically, so a
// value that is not a number never equals the stored one and always announces.
#pragma once

#include <utility>

namespace quillbay::observed {

// Stores `value` in `field`; true when the stored value differed (the caller notifies).
template <class T, class U>
bool assign(T& field, U&& value) {
  bool changed = !(field == value);
  field = std::forward<U>(value);
  return changed;
}

// Stores `value`; always true (the field notifies on every assignment).
template <class T, class U>
bool assignAlways(T& field, U&& value) {
  field = std::forward<U>(value);
  return true;
}

}  // namespace quillbay::observed
