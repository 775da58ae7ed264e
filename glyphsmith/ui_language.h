#pragma once
// The language of glyphsmith's window, messages and "--help": the
// "language" key of ~/.config/glyphsmith/glyphsmith.ini (or
// GLYPHSMITH_LANGUAGE) names it, else the system's locale does (LC_ALL,
// LC_MESSAGES, LANG). "C", "en" and every language without a translation
// keep the program's own English texts. Icons.ini and the TYP text never go
// through a translation.

#include <QLocale>
#include <QTranslator>

// The locale whose language the interface speaks.
QLocale GlyphsmithLocale();

// Installs glyphsmith's translation for a locale, and Qt's own for its
// buttons beside it, for as long as it lives. Needs the application object;
// installs nothing when glyphsmith has no translation for the locale's
// language.
class TUiLanguage {
 public:
  explicit TUiLanguage(const QLocale& locale = GlyphsmithLocale());
  ~TUiLanguage();
  TUiLanguage(const TUiLanguage&) = delete;
  TUiLanguage& operator=(const TUiLanguage&) = delete;

  bool Translated() const { return FOursInstalled; }

 private:
  QTranslator FOurs;
  QTranslator FQt;
  bool FOursInstalled = false;
  bool FQtInstalled = false;
};
