#include "ui/start/user_settings.h"

#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>

#include "ui/grid/table_text.h"

namespace waybook {

QString UserSetting(const char* key, const char* environment, const QString& fallback) {
  if (const char* value = std::getenv(environment); value != nullptr && *value != '\0') {
    return QString::fromUtf8(value);
  }
  // The place is asked each time (QSettings' own user scope is fixed at
  // its first use in the process).
  const QSettings file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/waybook/waybook.ini"),
                       QSettings::IniFormat);
  const QVariant value = file.value(QString::fromUtf8(key), fallback);
  // The INI form reads an unquoted value with commas ("name,2026") as a list.
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QChar(','));
  return value.toString();
}

// A header value is one line of its file: line breaks become spaces.
ExportSettings ReadExportSettings() {
  ExportSettings settings;
  const auto read = [](const char* key, const char* environment, std::string_view fallback) {
    QString value = UserSetting(key, environment,
                                QString::fromUtf8(fallback.data(), qsizetype(fallback.size())));
    value.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
    return ToTableText(value);
  };
  settings.wptSiteLine = read("export/wptSiteLine", "WAYBOOK_WPT_SITE_LINE", settings.wptSiteLine);
  settings.mpCopyright = read("export/mpCopyright", "WAYBOOK_MP_COPYRIGHT", settings.mpCopyright);
  return settings;
}

}  // namespace waybook
