// The clean sheet's faces in the log, for a scripted run that drives the sheet from the
// keyboard and reads what it shows (tests/app/clean_sheet_test.sh). With the logging
// category "quillbay.sheet" at info level (QT_LOGGING_RULES="quillbay.sheet.info=true"),
// 0.7 s after the sheet shows or the clean's phase changes, one line
// "clean sheet <face>: <text> | <text> …" with the texts the sheet shows (ShotTexts). Does
// nothing while the category is off. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QQuickWindow;

namespace quillbay {

class SheetTrace : public QObject {
 public:
  // Follows the clean sheet window ("cleanSheet") among the loaded scenes' windows.
  SheetTrace();

 private:
  void log();

  QPointer<QQuickWindow> sheet_;
  QTimer settle_;
};

}  // namespace quillbay
