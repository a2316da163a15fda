/*
 * Hands the theme's types to QML: four classes register themselves through their own registerType,
 * then three item classes go into module Quillbay 1.0, so markup importing it can create them by
 * name.
 */
#include "Quillbay/theme/theme_types.h"

#include <QtQml>

#include "Quillbay/theme/accessibility.h"
#include "Quillbay/theme/animation_clock.h"
#include "Quillbay/theme/arc_item.h"
#include "Quillbay/theme/atmosphere.h"
#include "Quillbay/theme/gradient_shape.h"
#include "Quillbay/theme/motion.h"
#include "Quillbay/theme/symbols.h"

namespace quillbay {

void registerThemeTypes() {
  Motion::registerType();
  Accessibility::registerType();
  AnimationClock::registerType();
  Symbols::registerType();
  qmlRegisterType<AtmosphereItem>("Quillbay", 1, 0, "AtmosphereItem");
  qmlRegisterType<ArcItem>("Quillbay", 1, 0, "ArcItem");
  qmlRegisterType<GradientShape>("Quillbay", 1, 0, "GradientShape");
}

}  // namespace quillbay
