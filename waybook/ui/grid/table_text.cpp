/*
 * Converts text between Qt's strings and byte strings: table text passes through the CP1251
 * converters, while paths stay UTF-8.
 */
#include "ui/grid/table_text.h"

#include "database/datapacket/cp1251.h"

namespace waybook {

QString FromTableText(std::string_view text) {
  const std::string utf8 = Cp1251ToUtf8(text);
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string ToTableText(const QString& text) { return Utf8ToCp1251(text.toStdString()); }

QString FromMessageText(std::string_view message) {
  // Plain ASCII passes this test too and reads the same either way.
  if (IsValidUtf8(message)) return QString::fromUtf8(message.data(), qsizetype(message.size()));
  return FromTableText(message);
}

QString FromPathText(std::string_view path) {
  return QString::fromUtf8(path.data(), qsizetype(path.size()));
}

std::string ToPathText(const QString& path) { return path.toStdString(); }

}  // namespace waybook
