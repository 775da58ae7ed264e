#pragma once
// The language of the texts the user reads: the window, the dialogs, the
// batch runs' messages and "--help". The "language" setting (or
// WAYBOOK_LANGUAGE) names it, else the system's locale does (LC_ALL,
// LC_MESSAGES, LANG). "C", "en" and every language without a translation
// keep the program's own English texts. What is written to files never
// goes through a translation.

#include <QLocale>
#include <QTranslator>

namespace waybook {

// The locale whose language the interface speaks.
QLocale InterfaceLocale();

// The locale of the numbers the window shows (counts, measures): the
// translation's, English without one. Numbers written to files never use it.
QLocale ShownNumberLocale();

// Installs waybook's translation for a locale, and Qt's own for its
// dialogs and buttons beside it, for as long as it lives. Needs the
// application object; installs nothing when waybook has no translation for
// the locale's language.
class TUiLanguage {
 public:
  explicit TUiLanguage(const QLocale& locale = InterfaceLocale());
  ~TUiLanguage();
  TUiLanguage(const TUiLanguage&) = delete;
  TUiLanguage& operator=(const TUiLanguage&) = delete;

  // Whether the texts are translated.
  bool Translated() const { return FOursInstalled; }

 private:
  QTranslator FOurs;
  QTranslator FQt;
  bool FOursInstalled = false;
  bool FQtInstalled = false;
};

}  // namespace waybook
