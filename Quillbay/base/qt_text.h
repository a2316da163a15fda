// Text between the model's UTF-8 strings and Qt's: the QML faces of the model's groups.
#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

namespace quillbay {

inline QString qtText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Each string of a container of std::string, in its order.
template <class Strings>
QStringList qtTextList(const Strings& strings) {
  QStringList list;
  for (const auto& text : strings) list << qtText(text);
  return list;
}

}  // namespace quillbay
