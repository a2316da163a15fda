// Makes the rest of the theme known to QML (Theme registers itself): the singletons Motion,
// Accessibility, AnimationClock and Symbols, the painted items (AtmosphereItem, ArcItem,
// GradientShape) in "Quillbay 1.0", and the bundled fonts. Main thread only; call once
// before loading QML.
#pragma once

namespace quillbay {

void registerThemeTypes();

}  // namespace quillbay
