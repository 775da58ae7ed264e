#pragma once
// Conversions between the tables' 8-bit Windows-1251 text, the file system's
// UTF-8 names and Qt's strings.

#include <QString>

#include <string>
#include <string_view>

namespace waybook {

QString FromTableText(std::string_view text);
// A character Windows-1251 lacks becomes '?'.
std::string ToTableText(const QString& text);

// Error messages mix file names (UTF-8) and table texts (Windows-1251): UTF-8
// when the bytes are valid UTF-8, else Windows-1251.
QString FromMessageText(std::string_view message);

QString FromPathText(std::string_view path);
std::string ToPathText(const QString& path);

}  // namespace waybook
