/*
 * Hands QML the three objects the process already has: each create() passes its instance through
 * kept(), which marks it as owned by C++ before the engine gets the pointer.
 */
#include "Quillbay/views/qml_singletons.h"

#include <QQmlEngine>

namespace quillbay {

namespace {

// The engine must never delete what C++ keeps.
template <class T>
T* kept(T& instance) {
  QQmlEngine::setObjectOwnership(&instance, QQmlEngine::CppOwnership);
  return &instance;
}

}  // namespace

AppModel* AppSingleton::create(QQmlEngine*, QJSEngine*) {
  return kept(AppModel::forQml());
}

Accessibility* AccessibilitySingleton::create(QQmlEngine*, QJSEngine*) {
  return kept(Accessibility::shared());
}

AnimationClock* AnimationClockSingleton::create(QQmlEngine*, QJSEngine*) {
  return kept(AnimationClock::shared());
}

}  // namespace quillbay
