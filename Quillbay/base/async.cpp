#include "Quillbay/base/async.h"

#include <QThread>
#include <algorithm>

namespace quillbay::Async {

QThreadPool& pool() {
  static QThreadPool* threads = [] {
    auto* made = new QThreadPool();  // lives as long as the process
    made->setObjectName(QStringLiteral("quillbay-app"));
    // Its work mostly waits (walks, outside programs, locks), so it is not sized by the
    // cores: on two cores the four scan parts, a clean and the disk monitor would otherwise
    // queue behind one another, and a part waiting on another's answer would never start.
    made->setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
    return made;
  }();
  return *threads;
}

QObject* mainReceiver() {
  return QCoreApplication::instance();
}

}  // namespace quillbay::Async
