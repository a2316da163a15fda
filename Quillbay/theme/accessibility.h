// The user's accessibility wishes the theme honours: reduce motion, reduce transparency and
// increase contrast. Linux desktops have no common switch for them, so they are read once
// from QUILLBAY_REDUCE_MOTION=1, QUILLBAY_REDUCE_TRANSPARENCY=1 and
// QUILLBAY_INCREASE_CONTRAST=1; tests set them directly. The QML singleton "Accessibility".
// Main thread only.
#pragma once

#include <QObject>

namespace quillbay {

class Accessibility : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)
  Q_PROPERTY(
      bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency NOTIFY changed)
  Q_PROPERTY(bool increaseContrast READ increaseContrast WRITE setIncreaseContrast NOTIFY changed)

 public:
  // The process's settings, read from the environment on first use.
  static Accessibility& shared();
  // Reads the three switches from the environment again.
  void readEnvironment();

  bool reduceMotion() const { return reduceMotion_; }
  bool reduceTransparency() const { return reduceTransparency_; }
  bool increaseContrast() const { return increaseContrast_; }
  void setReduceMotion(bool value);
  void setReduceTransparency(bool value);
  void setIncreaseContrast(bool value);

 signals:
  void changed();

 private:
  Accessibility() = default;

  bool reduceMotion_ = false;
  bool reduceTransparency_ = false;
  bool increaseContrast_ = false;
};

}  // namespace quillbay
