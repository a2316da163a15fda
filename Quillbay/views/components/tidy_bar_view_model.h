// The tidy bar as QML reads it: the ticked bytes, "selected in N group(s)", whether
// "Review & tidy" is enabled, and its two actions, computed by the tidy bar's rules over
// the model's findings, ticks and clean phase. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

#include "Quillbay/views/page_view_model.h"

namespace quillbay {

class TidyBarViewModel : public quillbay::PageViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double selectedBytes READ selectedBytes NOTIFY changed)
  Q_PROPERTY(QString groupsText READ groupsText NOTIFY changed)
  Q_PROPERTY(bool reviewEnabled READ reviewEnabled NOTIFY changed)

 public:
  explicit TidyBarViewModel(QObject* parent = nullptr)
      : TidyBarViewModel(AppModel::forQml(), parent) {}
  explicit TidyBarViewModel(AppModel& model, QObject* parent = nullptr);

  double selectedBytes() const;
  QString groupsText() const;
  bool reviewEnabled() const;

  // "Select safe only": the ticks become every item of the actionable safe findings.
  Q_INVOKABLE void selectSafeOnly();
  // "Review & tidy": the ticked items become the pending clean and the sheet opens; does
  // nothing while the button is disabled.
  Q_INVOKABLE void reviewTidy();

 signals:
  void changed();

 private:
  CleanState& clean_;
  CleanReview& review_;
};

}  // namespace quillbay
