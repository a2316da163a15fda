/*
 * Keeps three switches in one lazily made object and announces changes to them through a single
 * shared signal. A setter emits only when its value differs, while rereading the environment emits
 * once, after all three are stored, even when none changed.
 */
#include "Quillbay/theme/accessibility.h"

namespace quillbay {
namespace {

// Exactly "1" counts as on; unset, empty and "true" read as off.
bool switchedOn(const char* name) {
  return qEnvironmentVariable(name) == QLatin1String("1");
}

}  // namespace

Accessibility& Accessibility::shared() {
  static Accessibility* instance = [] {
    auto* settings = new Accessibility;
    settings->readEnvironment();
    return settings;
  }();
  return *instance;
}

void Accessibility::readEnvironment() {
  reduceMotion_ = switchedOn("QUILLBAY_REDUCE_MOTION");
  reduceTransparency_ = switchedOn("QUILLBAY_REDUCE_TRANSPARENCY");
  increaseContrast_ = switchedOn("QUILLBAY_INCREASE_CONTRAST");
  emit changed();
}

void Accessibility::setReduceMotion(bool value) {
  if (value == reduceMotion_) return;
  reduceMotion_ = value;
  emit changed();
}

void Accessibility::setReduceTransparency(bool value) {
  if (value == reduceTransparency_) return;
  reduceTransparency_ = value;
  emit changed();
}

void Accessibility::setIncreaseContrast(bool value) {
  if (value == increaseContrast_) return;
  increaseContrast_ = value;
  emit changed();
}

}  // namespace quillbay
