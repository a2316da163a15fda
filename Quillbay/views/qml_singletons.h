// QML's singletons that are the process's own instances: the model ("App"), the
// accessibility settings and the animation clock. Qt 6.4 would construct a fresh instance
// of a default-constructible singleton type, so each is registered through a stand-in
// whose create() hands out the existing one (kept by C++).
#pragma once

#include <QtQml/qqml.h>

#include <QObject>

#include "Quillbay/model/app_model.h"
#include "Quillbay/theme/accessibility.h"
#include "Quillbay/theme/animation_clock.h"

class QJSEngine;
class QQmlEngine;

namespace quillbay {

struct AppSingleton {
  Q_GADGET
  QML_FOREIGN(quillbay::AppModel)
  QML_NAMED_ELEMENT(App)
  QML_SINGLETON

 public:
  static AppModel* create(QQmlEngine*, QJSEngine*);
};

struct AccessibilitySingleton {
  Q_GADGET
  QML_FOREIGN(quillbay::Accessibility)
  QML_NAMED_ELEMENT(Accessibility)
  QML_SINGLETON

 public:
  static Accessibility* create(QQmlEngine*, QJSEngine*);
};

struct AnimationClockSingleton {
  Q_GADGET
  QML_FOREIGN(quillbay::AnimationClock)
  QML_NAMED_ELEMENT(AnimationClock)
  QML_SINGLETON

 public:
  static AnimationClock* create(QQmlEngine*, QJSEngine*);
};

}  // namespace quillbay
