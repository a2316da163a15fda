// The base of every page's view model, the object a page's QML creates to read and change
// the model. A view model holds references to the groups and operations it uses, taken from
// an AppModel when it is built: QML constructs it without arguments and it takes them from
// QML's "App" (AppModel::forQml()); a test constructs it with a model of its own. Either way
// they are there from construction on and outlive the view model: no setter, no null checks.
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
  explicit PageViewModel(QObject* parent = nullptr) : QObject(parent) {}
};

}  // namespace quillbay
