/*
 * Waits for the clean sheet to come to rest, then logs its current face and texts as one line. The
 * constructor finds the window and connects two triggers to one timer, whose end calls log(). The
 * window is looked up just once, so it has to exist when the trace is constructed.
 */
#include "Quillbay/harness/sheet_trace.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>

#include "Quillbay/harness/shot_texts.h"
#include "Quillbay/views/sheets/clean_sheet_view_model.h"

namespace quillbay {

namespace {

Q_LOGGING_CATEGORY(sheetLog, "quillbay.sheet", QtWarningMsg)

}  // namespace

SheetTrace::SheetTrace() {
  if (!sheetLog().isInfoEnabled()) return;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->objectName() == QLatin1String("cleanSheet")) {
      sheet_ = qobject_cast<QQuickWindow*>(window);
    }
  }
  auto* view = sheet_ ? sheet_->property("view").value<CleanSheetViewModel*>() : nullptr;
  if (!view) {
    qCWarning(sheetLog) << "no clean sheet to follow";
    return;
  }
  // Starting a running timer begins its time again, so close changes share a line: the sheet shown
  // at 0 s and a phase change at 0.5 s log once, at 1.2 s.
  settle_.setSingleShot(true);
  settle_.setInterval(700);
  connect(&settle_, &QTimer::timeout, this, &SheetTrace::log);
  connect(sheet_, &QWindow::visibleChanged, this, [this](bool visible) {
    if (visible) settle_.start();
  });
  connect(view, &CleanSheetViewModel::phaseChanged, &settle_, qOverload<>(&QTimer::start));
}

void SheetTrace::log() {
  if (!sheet_) return;
  auto* view = sheet_->property("view").value<CleanSheetViewModel*>();
  // The face's name as the scripted tests read it: "confirmation", "cleaning", "result".
  const QString face =
      view ? QString::fromLatin1(QMetaEnum::fromType<CleanSheetViewModel::Face>().valueToKey(
                                     static_cast<int>(view->face())))
                 .toLower()
           : QString();
  // The two-argument arg() fills both places in one pass, so a "%1" within the sheet's texts stays
  // as it is.
  qCInfo(sheetLog).noquote() << QStringLiteral("clean sheet %1: %2")
                                    .arg(face, ShotTexts::collect(sheet_->contentItem())
                                                   .join(QStringLiteral(" | ")));
}

}  // namespace quillbay
