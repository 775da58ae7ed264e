// The window, its error box and the program's messages in Russian, chosen
// from the environment or the settings file, and the English texts
// unchanged for "C", "en" and languages without a translation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "UnMainTYP.h"
#include "test_support.h"
#include "ui_language.h"

namespace {

using glyphsmith::test::TTempDir;

// Every control shows its whole caption and none covers another.
void ExpectCaptionsFit(const TfrmMainTYP& form) {
  const std::vector<const QWidget*> controls = {form.btnCreate, form.rg_Icons, form.btnCreateIndex,
                                                form.cbGarminColors};
  for (const QWidget* control : controls) {
    SCOPED_TRACE(control->objectName().toStdString());
    // The size hint follows the caption in the current language, so a translation longer than its
    // control fails here.
    EXPECT_GE(control->width(), control->sizeHint().width());
    // geometry() is in the parent's coordinates, so this check holds for controls that sit
    // directly on the form.
    EXPECT_TRUE(form.rect().contains(control->geometry()));
  }
  // For a group box the minimum size hint takes in the title, which the user would otherwise see
  // cut off.
  EXPECT_GE(form.rg_Icons->width(), form.rg_Icons->minimumSizeHint().width());
  EXPECT_FALSE(form.rg_Icons->geometry().intersects(form.btnCreate->geometry()));
  EXPECT_FALSE(form.cbGarminColors->geometry().intersects(form.btnCreateIndex->geometry()));
}

TEST(Language, TheWindowAndItsErrorBoxSpeakRussian) {
  // Has to stand before the form, which takes its captions while it is built, and has to outlive
  // it, because the translation ends with this object.
  const TUiLanguage language(QLocale(QLocale::Russian, QLocale::Russia));
  ASSERT_TRUE(language.Translated());
  const TTempDir dir;
  const std::string exeDir = glyphsmith::test::MakeFixture(dir.Path());
  TfrmMainTYP form(exeDir);
  form.show();
  EXPECT_EQ(form.btnCreate->text(), QStringLiteral("Создать TYP waybook.txt"));
  EXPECT_EQ(form.rg_Icons->title(), QStringLiteral(" Размер значков"));
  EXPECT_EQ(form.btnCreateIndex->text(), QStringLiteral("Переиндексировать MarkIcons"));
  EXPECT_EQ(form.cbGarminColors->text(), QStringLiteral("Палитра Garmin"));
  EXPECT_EQ(form.rg_Icons->Item(1)->text(), QStringLiteral("20x20"));
  ExpectCaptionsFit(form);

  // A broken bitmap: the box names the file in Russian.
  form.btnCreateIndexClick();
  // Replaces a valid bitmap of the fixture after the reindexing, so that the index still lists
  // arrow.png and the build reaches the broken file.
  glyphsmith::test::WriteFile(exeDir + "20x20/arrow.bmp", "not a bitmap");
  // The click returns while the error box is still open; that is why the box can be looked up as a
  // child of the form.
  QTest::mouseClick(form.btnCreate, Qt::LeftButton);
  auto* box = form.findChild<QMessageBox*>();
  // Fatal, because the box is dereferenced next.
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text().toStdString(),
            "Недопустимое растровое изображение: «" + exeDir + "20x20/arrow.bmp»");
  // Qt's own texts come in Russian beside ours (its "OK" stays "OK").
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
  box->close();
  // Handles the events left by the closing before the form and the language object are destroyed.
  QApplication::processEvents();
}

TEST(Language, CAndLanguagesWithoutATranslationKeepTheEnglishTexts) {
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                QLocale(QLocale::German, QLocale::Germany)}) {
    SCOPED_TRACE(locale.name().toStdString());
    const TUiLanguage language(locale);
    EXPECT_FALSE(language.Translated());
    // The folder does not exist: building the window alone must not need it.
    TfrmMainTYP form("/nonexistent/");
    EXPECT_EQ(form.btnCreate->text(), "Create TYP waybook.txt");
    EXPECT_EQ(form.btnCreateIndex->text(), "Reindex MarkIcons");
    // With the English texts the window keeps this exact size; the Russian test asks only that the
    // captions fit.
    EXPECT_EQ(form.size(), QSize(302, 125));
    // Matters for German: Qt's own texts must not turn German beside the English ones of the
    // program.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
  }
  // The translation goes with the object that installed it.
  { const TUiLanguage russian(QLocale(QLocale::Russian)); }
  // The Russian object died at the end of its block. A translator left installed would give a
  // Russian caption here.
  EXPECT_EQ(TfrmMainTYP("/nonexistent/").btnCreate->text(), "Create TYP waybook.txt");
}

// The program as a process: "--help" and a failing switch, the language
// taken from the environment or the settings file.
struct TProcessCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // Set after the inherited language variables are removed, so these are the ones that decide.
  std::vector<std::pair<const char*, const char*>> environment;
  const char* settingsLanguage;  // nullptr: no settings file
  bool russian;
};

// Starts the built program as a child process, since the language is chosen at start-up from
// surroundings that the test process cannot change for itself.
class LanguageOfTheProcess : public ::testing::TestWithParam<TProcessCase> {
 protected:
  struct TRun {
    int exitCode = -1;
    QString out;
    QString err;
  };

  // Builds the surroundings anew on each call: a cleaned environment, then the case's variables,
  // then the settings file. A test may call it several times; the file is simply written again
  // with the same text.
  TRun Run(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The language of the tester's session must not decide the result. The display variables go
    // too, and with them the "offscreen" platform that the test's main sets, so help, option
    // errors and batch runs have to work without any window system.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE", "GLYPHSMITH_LANGUAGE",
                             "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      env.remove(QString::fromLatin1(name));
    }
    // Points to the test's own folder, so the settings file of the user running the tests is not
    // read.
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(FConfig.Path()));
    for (const auto& [name, value] : GetParam().environment) env.insert(name, value);
    if (GetParam().settingsLanguage != nullptr) {
      glyphsmith::test::MakeDirs(FConfig.Path() + "glyphsmith");
      glyphsmith::test::WriteFile(
          FConfig.Path() + "glyphsmith/glyphsmith.ini",
          std::string("[General]\nlanguage=") + GetParam().settingsLanguage + "\n");
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(GLYPHSMITH_EXE), args);
    // Also false when the program could not be started, so one check covers both failures. The
    // limit is 30 seconds.
    EXPECT_TRUE(process.waitForFinished(30000));
    // The output is expected in UTF-8 in each case, also in "RussianMessagesOnly", where LANG is
    // plain C.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  // gtest builds a new fixture object for each test, so no settings file passes from one case to
  // the next.
  TTempDir FConfig;
};

TEST_P(LanguageOfTheProcess, HelpAndErrors) {
  const bool russian = GetParam().russian;
  const TRun help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith(russian ? QStringLiteral("Использование: glyphsmith [ПАПКА]")
                                          : QStringLiteral("Usage: glyphsmith [DIR] [-dir DIR]")))
      << help.out.toStdString();
  // The last line of the English help must be missing from the Russian one, which shows that the
  // translation reaches the end.
  EXPECT_EQ(help.out.endsWith(QStringLiteral("(on DIR when one is given).\n")), !russian);

  const TRun option = Run({"--colour"});
  // 2 stands for a wrong command line, 1 further down for a run that failed.
  EXPECT_EQ(option.exitCode, 2);
  EXPECT_TRUE(option.err.contains(russian
                                      ? QStringLiteral("glyphsmith: неизвестный ключ «--colour»\n")
                                      : QStringLiteral("glyphsmith: unknown option '--colour'\n")))
      << option.err.toStdString();

  // A batch run that fails: the message of the core, in the same language.
  // The icon folder is a file, so that Icons.ini cannot be written.
  const TTempDir work;
  glyphsmith::test::MakeDirs(work.Path() + "app");
  glyphsmith::test::WriteFile(work.Path() + "MarksIcons", "a file");
  const TRun batch = Run({"-dir", QString::fromStdString(work.Path() + "app"), "-reindex"});
  EXPECT_EQ(batch.exitCode, 1);
  // The prefix and the core's message are translated separately; searching for them joined shows
  // that both are in the same language.
  EXPECT_TRUE(
      batch.err.contains(russian ? QStringLiteral("Ошибка приложения: Не удаётся создать файл «")
                                 : QStringLiteral("Application Error: Cannot create file \"")))
      << batch.err.toStdString();
  EXPECT_TRUE(batch.err.contains(QString::fromStdString(work.Path())));
}

// The order of precedence, strongest first: GLYPHSMITH_LANGUAGE, the settings file, the locale
// variables. Among the last, LC_ALL and LC_MESSAGES go before LANG. "VariableOverSetting" has "C"
// in the variable and "ru" in the file and expects English.
INSTANTIATE_TEST_SUITE_P(
    Environments, LanguageOfTheProcess,
    ::testing::Values(
        TProcessCase{"RussianLang", {{"LANG", "ru_RU.UTF-8"}}, nullptr, true},
        TProcessCase{
            "RussianMessagesOnly", {{"LANG", "C"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, nullptr, true},
        TProcessCase{"CLang", {{"LANG", "C"}}, nullptr, false},
        TProcessCase{
            "LcAllBeatsLang", {{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "C.UTF-8"}}, nullptr, false},
        TProcessCase{"NoTranslation", {{"LANG", "de_DE.UTF-8"}}, nullptr, false},
        TProcessCase{"VariableOverLocale",
                     {{"LANG", "C.UTF-8"}, {"GLYPHSMITH_LANGUAGE", "ru"}},
                     nullptr,
                     true},
        TProcessCase{"VariableEnglish",
                     {{"LANG", "ru_RU.UTF-8"}, {"GLYPHSMITH_LANGUAGE", "en"}},
                     nullptr,
                     false},
        TProcessCase{"SettingOverLocale", {{"LANG", "C.UTF-8"}}, "ru", true},
        TProcessCase{"SettingC", {{"LANG", "ru_RU.UTF-8"}}, "C", false},
        TProcessCase{"VariableOverSetting",
                     {{"LANG", "C.UTF-8"}, {"GLYPHSMITH_LANGUAGE", "C"}},
                     "ru",
                     false}),
    [](const ::testing::TestParamInfo<TProcessCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
