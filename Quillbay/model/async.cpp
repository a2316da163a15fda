#include "Quillbay/model/async.h"

namespace quillbay::Async {

QThreadPool& pool() {
  static QThreadPool* threads = [] {
    auto* made = new QThreadPool();  // lives as long as the process
    made->setObjectName(QStringLiteral("quillbay-app"));
    return made;
  }();
  return *threads;
}

QObject* mainReceiver() {
  return QCoreApplication::instance();
}

}  // namespace quillbay::Async
