// The application's default locale (what QLocale() gives) set for one test and put back
// when the test ends. Main thread only.
#pragma once

#include <QLocale>

namespace quillbay::test {

class ScopedLocale {
 public:
  explicit ScopedLocale(const QLocale& locale) : old_(QLocale()) { QLocale::setDefault(locale); }
  ~ScopedLocale() { QLocale::setDefault(old_); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  QLocale old_;
};

}  // namespace quillbay::test
