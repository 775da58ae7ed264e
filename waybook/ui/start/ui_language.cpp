#include "ui/start/ui_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "ui/start/user_settings.h"

namespace waybook {

QLocale InterfaceLocale() {
  const QString language = UserSetting("language", "WAYBOOK_LANGUAGE", QString()).trimmed();
  return language.isEmpty() ? QLocale::system() : QLocale(language);
}

QLocale ShownNumberLocale() {
  //: The locale (language_COUNTRY) whose digit grouping and decimal separator
  //: the numbers shown on screen use.
  return QLocale(QCoreApplication::translate("waybook", "en_US"));
}

TUiLanguage::TUiLanguage(const QLocale& locale) {
  // QLocale("C") lists the languages of the environment as its own; the C
  // locale means the program's own texts.
  if (locale.language() == QLocale::C) return;
  // The translations are compiled into the program (see waybook/CMakeLists.txt).
  if (!FOurs.load(locale, QStringLiteral("waybook"), QStringLiteral("_"),
                  QStringLiteral(":/i18n"))) {
    return;
  }
  FOursInstalled = QCoreApplication::installTranslator(&FOurs);
  if (FOursInstalled && FQt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    FQtInstalled = QCoreApplication::installTranslator(&FQt);
  }
}

TUiLanguage::~TUiLanguage() {
  if (FQtInstalled) QCoreApplication::removeTranslator(&FQt);
  if (FOursInstalled) QCoreApplication::removeTranslator(&FOurs);
}

}  // namespace waybook
