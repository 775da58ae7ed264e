/*
 * Picks the interface language and holds its translators installed while a TUiLanguage lives.
 * GlyphsmithLocale supplies the constructor's default locale; the constructor notes in two flags
 * which installations succeeded, and the destructor undoes just those.
 */
#include "ui_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstdlib>

QLocale GlyphsmithLocale() {
  QString language = QString::fromLocal8Bit(std::getenv("GLYPHSMITH_LANGUAGE")).trimmed();
  if (language.isEmpty()) {
    const QSettings file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             QStringLiteral("/glyphsmith/glyphsmith.ini"),
                         QSettings::IniFormat);
    language = file.value(QStringLiteral("language")).toString().trimmed();
  }
  // A name Qt cannot interpret gives the C locale, so the constructor then leaves the English
  // texts.
  return language.isEmpty() ? QLocale::system() : QLocale(language);
}

TUiLanguage::TUiLanguage(const QLocale& locale) {
  // QLocale("C") lists the languages of the environment as its own; the C
  // locale means the program's own texts.
  if (locale.language() == QLocale::C) return;
  // The translations are compiled into the program (see CMakeLists.txt).
  if (!FOurs.load(locale, QStringLiteral("glyphsmith"), QStringLiteral("_"),
                  QStringLiteral(":/i18n"))) {
    return;
  }
  FOursInstalled = QCoreApplication::installTranslator(&FOurs);
  // Qt's texts are tried only once our own are installed, so its buttons are not translated in an
  // English window.
  if (FOursInstalled && FQt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    FQtInstalled = QCoreApplication::installTranslator(&FQt);
  }
}

TUiLanguage::~TUiLanguage() {
  if (FQtInstalled) QCoreApplication::removeTranslator(&FQt);
  if (FOursInstalled) QCoreApplication::removeTranslator(&FOurs);
}
