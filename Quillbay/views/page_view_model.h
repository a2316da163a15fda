// The base of every page's view model, the object a page's QML creates to read and change
// the one AppModel. QML constructs a view model without arguments and it takes QML's "App"
// (AppModel::forQml()); a test constructs it with a model of its own. Either way the model
// is there from construction on and outlives the view model: no setter, no null checks.
// A derived view model declares both constructors:
//   explicit XViewModel(QObject* parent = nullptr) : XViewModel(AppModel::forQml(), parent) {}
//   explicit XViewModel(AppModel& model, QObject* parent = nullptr);
// and says what its page shows as a `face` of its own Q_ENUM Face. It names its base in full,
// `public quillbay::PageViewModel`: QML's type registration finds a base only by its full
// name, and qmllint would not know the view model for an object otherwise. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>

#include "Quillbay/model/app_model.h"

namespace quillbay {

class PageViewModel : public QObject {
  Q_OBJECT
  // Known to QML (and qmllint) as the QObject every page's view model is.
  QML_ANONYMOUS

 public:
  explicit PageViewModel(AppModel& model, QObject* parent = nullptr)
      : QObject(parent), model_(model) {}

 protected:
  AppModel& model() const { return model_; }

 private:
  AppModel& model_;
};

}  // namespace quillbay
