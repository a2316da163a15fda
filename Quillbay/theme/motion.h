// Springs as Qt easing curves. A spring of a response (seconds) and a damping fraction
// becomes one easing curve and a duration, in one function, so every animation of the theme
// moves alike. The QML singleton "Motion" gives the same values and the entrance and exit
// looks. Pure functions; the singleton is main-thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QEasingCurve>
#include <QObject>
#include <QVariantMap>

namespace quillbay {

struct SpringEasing {
  QEasingCurve::Type type = QEasingCurve::OutCubic;
  double overshoot = 0;  // OutBack's overshoot; 0 for the other curves
  int durationMs = 0;
  bool operator==(const SpringEasing&) const = default;
};

// Critically damped and stiffer springs (damping ≥ 1) settle without overshoot: OutCubic.
// Underdamped ones overshoot by exp(−ζπ/√(1−ζ²)) of the way: OutBack scaled to match.
// The spring settles (within about 1 %) in roughly 1.2 response periods; that is the duration.
SpringEasing springEasing(double response, double dampingFraction);

class Motion : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;

  // {type, overshoot, duration} for a NumberAnimation: easing.type, easing.overshoot, ms.
  Q_INVOKABLE QVariantMap spring(double response, double dampingFraction) const;
  // Seconds a staggered row waits before it enters.
  Q_INVOKABLE double staggerDelay(int index, double step, bool reduceMotion) const;
  // {opacity, offsetY, blur} of an entering row at `progress`.
  Q_INVOKABLE QVariantMap staggerLook(double progress, bool reduceMotion) const;
  // {opacity, blur, scale, offsetY} of a leaving row at `t`.
  Q_INVOKABLE QVariantMap dissolveLook(double t) const;
};

}  // namespace quillbay
