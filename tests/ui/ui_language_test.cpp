// The program in Russian: chosen from the locale, the "language" setting or
// WAYBOOK_LANGUAGE; "--help", the command line's errors and the batch runs'
// messages in Russian, the files they write unchanged; the window's menus,
// a dialog and a message box in Russian. "C", "en" and languages without a
// translation keep the English texts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "UnMain.h"
#include "ui/dialogs/editor_dialogs.h"
#include "ui/dialogs/scales_dialog.h"
#include "ui/start/ui_language.h"
#include "ui_test_support.h"

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

// A ZIP archive with the times of its entries left out: two exports a
// second apart stamp the document with their own times.
std::string WithoutEntryTimes(std::string zip) {
  // Overwrites four bytes at a fixed offset from each signature with zeros. The length stays the
  // same, so positions in the archive do not shift, and a header too near the end to hold the
  // field stops the loop before anything is written past it.
  const auto blank = [&](std::string_view signature, std::size_t at) {
    for (std::size_t i = zip.find(signature); i != std::string::npos && i + at + 4 <= zip.size();
         i = zip.find(signature, i + 1)) {
      zip.replace(i + at, 4, 4, '\0');
    }
  };
  // With a local header at position 0, bytes 10 to 13 are cleared. Both kinds of header carry the
  // time, so clearing only one would still leave two exports different.
  blank(std::string_view("PK\x03\x04", 4), 10);  // local headers: time and date
  blank(std::string_view("PK\x01\x02", 4), 12);  // central directory: the same
  return zip;
}

struct LanguageCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must be unique among the cases.
  const char* name;
  std::vector<std::pair<const char*, const char*>> environment;
  const char* settingsLanguage;  // the settings file's "language"; nullptr: no file
  // The expected result: true when the program should speak Russian under this environment and
  // setting.
  bool russian;
};

struct ProgramRun {
  // Stays -1 when the program had to be killed, which matches none of the exit codes the test
  // expects.
  int exitCode = -1;
  QString output;
  QString errorOutput;
};

class LanguageOfTheProgram : public ::testing::TestWithParam<LanguageCase> {
 protected:
  LanguageOfTheProgram()
      : projectDir_(fs::path(temp_.path().toStdString()) / "marksdb"),
        workDir_(fs::path(temp_.path().toStdString()) / "work"),
        configDir_(fs::path(temp_.path().toStdString()) / "config") {
    fs::create_directories(workDir_);
    WriteProjectTables(projectDir_, SampleCategories(), SampleMarks());
    // The executable is copied beside the tables, because the runs of this fixture name no project
    // on the command line.
    fs::copy_file(WAYBOOK_EXE, projectDir_ / "waybook");
  }

  // Runs the copied executable in the working folder with no display, no
  // language variables but the case's and the case's settings file.
  ProgramRun Run(const QStringList& args, const LanguageCase& language) {
    // The environment of the test run is the base, so libraries are still found; what could choose
    // a display or a language is then taken out. QT_QPA_PLATFORM has to go as well: the test
    // program sets it to "offscreen" for itself, and a child inheriting it would open a window
    // instead of reporting that there is no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL",
                             "LC_MESSAGES", "LANG", "LANGUAGE", "WAYBOOK_LANGUAGE"}) {
      env.remove(name);
    }
    // Keeps the settings of the user who runs the tests out of the result.
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(configDir_.string()));
    // The case's own variables go in after the removal, otherwise they would be removed again.
    for (const auto& [name, value] : language.environment) env.insert(name, value);
    // One test calls Run several times and the file depends on the case, so each run starts from
    // an empty configuration. Without a settings language, no file exists at all.
    fs::remove_all(configDir_);
    if (language.settingsLanguage != nullptr) {
      fs::create_directories(configDir_ / "waybook");
      WriteFile(configDir_ / "waybook" / "waybook.ini",
                std::string("[General]\nlanguage=") + language.settingsLanguage + "\n");
    }
    QProcess process;
    process.setProcessEnvironment(env);
    // Relative names on the command line, such as notes.txt, are looked up in this folder.
    process.setWorkingDirectory(QString::fromStdString(workDir_.string()));
    process.start(QString::fromStdString((projectDir_ / "waybook").string()), args);
    ProgramRun run;
    // A program that hangs is killed and waited for, so that the process has ended before its
    // QProcess is destroyed. The failure is recorded here and the caller gets the untouched
    // result.
    if (!process.waitForFinished(30000)) {
      process.kill();
      process.waitForFinished();
      ADD_FAILURE() << "waybook did not end: " << args.join(' ').toStdString();
      return run;
    }
    run.exitCode = process.exitCode();
    // Read as UTF-8 in each case, also with LANG set to "C", so the program has to write its
    // Russian texts as UTF-8 whatever the locale's character set.
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errorOutput = QString::fromUtf8(process.readAllStandardError());
    return run;
  }

  // Binary mode writes the bytes as given. The function returns void because ASSERT_NE leaves it
  // with a plain return.
  static void WriteFile(const fs::path& file, const std::string& bytes) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr) << file;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }

  // Declared before the paths because the constructor builds them from it. Its destructor removes
  // the folder with everything the runs wrote.
  QTemporaryDir temp_;
  fs::path projectDir_;
  fs::path workDir_;
  fs::path configDir_;
};

TEST_P(LanguageOfTheProgram, HelpErrorsAndBatchMessages) {
  const LanguageCase& language = GetParam();
  const bool russian = language.russian;

  // The first line shows the language of the usage text, and the line for --version shows that the
  // list of options is translated too and not just the heading.
  const ProgramRun help = Run({"--help"}, language);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.output.startsWith(russian ? QStringLiteral("Использование: waybook [ПАПКА]\n")
                                             : QStringLiteral("Usage: waybook [DIR]\n")))
      << help.output.toStdString();
  EXPECT_EQ(help.output.contains(QStringLiteral("  --version          show the version\n")),
            !russian);

  const ProgramRun option = Run({"--verbose"}, language);
  // A wrong command line ends with 2, while the failed import and the missing display below end
  // with 1.
  EXPECT_EQ(option.exitCode, 2);
  EXPECT_TRUE(option.errorOutput.startsWith(
      russian ? QStringLiteral("waybook: неизвестный ключ «--verbose»\nИспользование: waybook")
              : QStringLiteral("waybook: unknown option '--verbose'\nUsage: waybook")))
      << option.errorOutput.toStdString();

  // An import of a file of an unknown kind fails naming it, in the language.
  WriteFile(workDir_ / "notes.txt", "text");
  const ProgramRun import = Run({"-import", "notes.txt"}, language);
  EXPECT_EQ(import.exitCode, 1);
  EXPECT_TRUE(import.errorOutput.startsWith(russian ? QStringLiteral("Ошибка приложения: ")
                                                    : QStringLiteral("Application Error: ")))
      << import.errorOutput.toStdString();
  // The file's name is not translated, so it must appear in both languages.
  EXPECT_TRUE(import.errorOutput.contains(QStringLiteral("notes.txt")));

  // Without a display the window says how to run without one.
  const ProgramRun window = Run({}, language);
  EXPECT_EQ(window.exitCode, 1);
  EXPECT_TRUE(window.errorOutput.startsWith(russian ? QStringLiteral("waybook: дисплей не найден;")
                                                    : QStringLiteral("waybook: no display found;")))
      << window.errorOutput.toStdString();
}

// The cases fix an order of precedence: WAYBOOK_LANGUAGE wins over the "language" setting, and the
// setting over the locale. Within the locale, LC_ALL and LC_MESSAGES each win over LANG.
// "VariableOverSetting" has "ru" in the file and "C" in the variable, and must come out English.
INSTANTIATE_TEST_SUITE_P(
    Environments, LanguageOfTheProgram,
    ::testing::Values(
        LanguageCase{"RussianLang", {{"LANG", "ru_RU.UTF-8"}}, nullptr, true},
        LanguageCase{
            "RussianMessagesOnly", {{"LANG", "C"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, nullptr, true},
        LanguageCase{"CLang", {{"LANG", "C"}}, nullptr, false},
        LanguageCase{
            "LcAllBeatsLang", {{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "C.UTF-8"}}, nullptr, false},
        LanguageCase{"NoTranslation", {{"LANG", "de_DE.UTF-8"}}, nullptr, false},
        LanguageCase{
            "VariableOverLocale", {{"LANG", "C.UTF-8"}, {"WAYBOOK_LANGUAGE", "ru"}}, nullptr, true},
        LanguageCase{"VariableEnglish",
                     {{"LANG", "ru_RU.UTF-8"}, {"WAYBOOK_LANGUAGE", "en"}},
                     nullptr,
                     false},
        LanguageCase{"SettingOverLocale", {{"LANG", "C.UTF-8"}}, "ru_RU", true},
        LanguageCase{"SettingC", {{"LANG", "ru_RU.UTF-8"}}, "C", false},
        LanguageCase{
            "VariableOverSetting", {{"LANG", "C.UTF-8"}, {"WAYBOOK_LANGUAGE", "C"}}, "ru", false}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) {
      return std::string(info.param.name);
    });

// What the batch runs write does not change with the language: the exports
// and the tables an import saves are the same bytes in Russian, also where
// the Russian locale's decimal separator is a comma.
TEST(LanguageOfTheFiles, ExportsAndImportsWriteTheSameBytesInRussian) {
  QTemporaryDir temp;
  const fs::path root = temp.path().toStdString();
  QTemporaryDir locales;
  // Compiles a Russian locale into a temporary folder, so that the test does not depend on the
  // locales installed on the machine.
  const std::string command = "localedef -i ru_RU -f UTF-8 '" + locales.path().toStdString() +
                              "/ru_RU.UTF-8' >/dev/null 2>&1";
  // Where localedef is missing or fails, the test still runs with the Russian texts, but without
  // the locale whose decimal separator is a comma.
  const bool russianLocale = std::system(command.c_str()) == 0;
  for (const char* language : {"C", "ru"}) {
    // Each language gets its own project and working folder. The import changes the tables, so a
    // shared project would give the second language a different starting point.
    const fs::path dir = root / language;
    fs::create_directories(dir / "work");
    WriteProjectTables(dir / "marksdb", SampleCategories(), SampleMarks());
    {
      std::FILE* gpx = std::fopen((dir / "work" / "trip.gpx").c_str(), "wb");
      ASSERT_NE(gpx, nullptr);
      // The numbers have fractions on purpose: a decimal comma in reading or writing would change
      // the coordinates. The waypoint's 37.625 is looked for again at the end.
      std::fputs(
          "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
          "xmlns=\"http://www.topografix.com/GPX/1/1\"><wpt lat=\"55.75\" lon=\"37.625\">"
          "<name>Родник у моста</name><desc>Глубина 0.5 м</desc></wpt>"
          "<trk><name>Тропа</name><trkseg><trkpt lat=\"55.1\" lon=\"37.1\"/>"
          "<trkpt lat=\"55.2\" lon=\"37.25\"/></trkseg></trk></gpx>\n",
          gpx);
      std::fclose(gpx);
    }
    // The import runs first, so the four exports also contain the new waypoint and track.
    const std::vector<QStringList> runs = {{"-import", "trip.gpx", "-category", "Поход"},
                                           {"-exportWPT"},
                                           {"-exportMP"},
                                           {"-exportGPX"},
                                           {"-exportKMZ"}};
    // A copy of the arguments, because the project is appended to them.
    for (QStringList args : runs) {
      args << "-project" << QString::fromStdString((dir / "marksdb").string());
      QProcess process;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL",
                               "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        env.remove(name);
      }
      // Replaces any value inherited from the test run, which is why this variable is not in the
      // list of removed ones.
      env.insert("WAYBOOK_LANGUAGE", language);
      if (russianLocale && std::string(language) == "ru") {
        // LOCPATH makes the C library look in the temporary folder, and LC_ALL then selects the
        // locale made there, number format included.
        env.insert("LOCPATH", locales.path());
        env.insert("LC_ALL", "ru_RU.UTF-8");
      }
      process.setProcessEnvironment(env);
      process.setWorkingDirectory(QString::fromStdString((dir / "work").string()));
      process.start(QStringLiteral(WAYBOOK_EXE), args);
      ASSERT_TRUE(process.waitForFinished(30000));
      // Stops at the first failed run, since comparing files that were not all written would only
      // hide the cause.
      ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
  }
  for (const char* file : {"waybook.wpt", "waybook.mp", "waybook.gpx", "waybook.kmz"}) {
    SCOPED_TRACE(file);
    const bool zip = std::string_view(file).ends_with(".kmz");
    const auto read = [&](const fs::path& path) {
      // Only the KMZ file is an archive with times in it; the others are compared byte for byte.
      return zip ? WithoutEntryTimes(ReadFile(path)) : ReadFile(path);
    };
    const std::string english = read(root / "C" / "work" / file);
    // Two empty results would be equal as well, so the English one must have content for the
    // comparison to mean anything.
    EXPECT_FALSE(english.empty());
    EXPECT_EQ(read(root / "ru" / "work" / file), english);
  }
  for (const char* file : {"marks.sml", "Categorymarks.sml"}) {
    SCOPED_TRACE(file);
    // These are the tables as the import saved them, so the comparison covers reading the GPX file
    // and writing the project.
    EXPECT_EQ(ReadFile(root / "ru" / "marksdb" / file), ReadFile(root / "C" / "marksdb" / file));
  }
  // Equal files could both be wrong, so this checks directly that the number is written with a
  // point in the Russian run.
  EXPECT_NE(ReadFile(root / "ru" / "work" / "waybook.wpt").find("37.625"), std::string::npos);
}

// The access key of a text ("&&" is an ampersand), lower case; empty when
// it has none.
QString AccessKey(const QString& text) {
  // "&Load" gives "l". In "A && B &C" the doubled ampersand is passed over and the result is "c".
  // The loop ends one character early, so an ampersand at the very end has no key and nothing is
  // read past the text.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] != u'&') return text[i + 1].toLower();
    // Steps over the second ampersand of a pair, which would otherwise be taken as the mark of the
    // next character.
    ++i;
  }
  return {};
}

// The actions of a menu bar or menu have their own access keys each.
void ExpectDistinctAccessKeys(const QList<QAction*>& actions, const char* where) {
  QSet<QString> keys;
  for (const QAction* action : actions) {
    // A hidden action cannot be reached by its key, so it may share one with a visible action.
    if (action->isSeparator() || !action->isVisible()) continue;
    const QString key = AccessKey(action->text());
    if (key.isEmpty()) continue;
    // An expectation and not an assertion, so one run reports all the clashes of a menu.
    EXPECT_FALSE(keys.contains(key)) << where << ": the access key " << key.toStdString()
                                     << " of \"" << action->text().toStdString() << "\" is taken";
    keys.insert(key);
  }
}

void WriteTextFile(const fs::path& file, const std::string& bytes) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr) << file;
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

// Each test gets a fresh copy of the sample project and dialogs that answer from preset fields, so
// a window can be driven without a user.
class WindowInRussian : public ::testing::Test {
 protected:
  WindowInRussian() : projectDir_(fs::path(temp_.path().toStdString()) / "marksdb") {
    WriteProjectTables(projectDir_, SampleCategories(), SampleMarks());
  }

  QTemporaryDir temp_;
  fs::path projectDir_;
  FakeDialogs dialogs_;
};

TEST_F(WindowInRussian, MenusSpeakRussianWithTheirOwnAccessKeys) {
  // Made before the window, so that the window is built, used and destroyed while the translation
  // is in place. Swapping the two would build the menus too early.
  const TUiLanguage language(QLocale(QLocale::Russian, QLocale::Russia));
  ASSERT_TRUE(language.Translated());
  TfrmMain window(dialogs_, projectDir_.string());
  window.show();
  window.findChild<QAction*>(QStringLiteral("Load1"))->trigger();

  QStringList captions;
  for (const QAction* action : window.menuBar()->actions()) {
    // The menu bar has entries with the text "|" that only divide it, so they are not counted as
    // captions.
    if (!action->isSeparator() && action->text() != u'|') captions << action->text();
  }
  // Only the first seven captions are fixed here; access keys are checked for the whole bar below.
  EXPECT_EQ(captions.mid(0, 7), QStringList({"&Загрузить", "&Открыть…", "Не&давние", "&Сохранить",
                                             "&Экспорт", "&Импорт", "&Правка"}));
  ExpectDistinctAccessKeys(window.menuBar()->actions(), "the menu bar");
  // The search goes through all levels, so submenus are checked too, each on its own, since keys
  // need to differ only within one menu.
  for (const QMenu* menu : window.findChildren<QMenu*>()) {
    ExpectDistinctAccessKeys(menu->actions(), menu->objectName().toUtf8().constData());
  }
  // The Edit menu and an undo step's name in Russian.
  const QMenu* edit = window.findChild<QMenu*>(QStringLiteral("EditMenu"));
  ASSERT_NE(edit, nullptr);
  QStringList items;
  for (const QAction* action : edit->actions()) items << action->text();
  EXPECT_TRUE(items.contains(QStringLiteral("Отменить"))) << items.join(" | ").toStdString();
  EXPECT_TRUE(items.contains(QStringLiteral("Найти…"))) << items.join(" | ").toStdString();
  TableModel& cats = window.GrCats().Model();
  // Renames the current category: the row is the table's cursor and column 1 is the name. The edit
  // is posted next, as only a posted change becomes an undo step.
  ASSERT_TRUE(
      cats.setData(cats.index(window.Project().CDCats().RecNo(), 1), QStringLiteral("Ключи")));
  ASSERT_TRUE(cats.PostRecord());
  QApplication::processEvents();  // the step is named when it closes
  EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("Undo1"))->text(),
            QStringLiteral("Отменить: изменение категории «Ключи»"));
  // The status bar counts the unsaved change in Russian.
  const auto* unsaved = window.findChild<QLabel*>(QStringLiteral("UnsavedChanges"));
  ASSERT_NE(unsaved, nullptr);
  // Russian nouns change their form with the number, and 1 takes the singular, so this also checks
  // that the right plural form is chosen.
  EXPECT_EQ(unsaved->text(), QStringLiteral("1 несохранённое изменение"));
  // The window still has its unsaved change, so a question at its end is to be answered without
  // saving.
  dialogs_.closeAnswer = TCloseAnswer::caNo;
}

TEST_F(WindowInRussian, ADialogAndAMessageBoxInRussianShowTheirWholeTexts) {
  // A locale with only the language, no country named, has to find the translation as well.
  const TUiLanguage language(QLocale(QStringLiteral("ru")));
  ASSERT_TRUE(language.Translated());
  {
    ScalesDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Задать масштабы"));
    const auto* scale1 = dialog.findChild<QLineEdit*>(QStringLiteral("scale1"));
    ASSERT_NE(scale1, nullptr);
    EXPECT_EQ(scale1->placeholderText(), QStringLiteral("без изменений"));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    // The text of a standard button comes from Qt and not from the program, so this shows that
    // Qt's own texts are translated too.
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    for (const QAbstractButton* button : buttons->buttons()) {
      // Russian words are often longer than the English ones. A button narrower than its size hint
      // would cut its text. The dialog is shown first so that its layout has set the widths.
      EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    }
  }
  // The real dialogs and not the fake ones, since the text and buttons of the actual message box
  // are being checked.
  QtEditorDialogs dialogs;
  bool asked = false;
  // AskSaveChanges does not return until its box is closed, so the handler that checks and closes
  // the box has to be in place before the call.
  const ModalAnswer answer([&](QWidget& dialog) {
    // A cast to a reference throws if the dialog is of another type, so the checks cannot run on
    // the wrong window.
    auto& box = dynamic_cast<QMessageBox&>(dialog);
    asked = true;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Есть изменения..."));
    EXPECT_EQ(box.text(), QStringLiteral("Сохранить изменения?"));
    QStringList buttons;
    for (const QAbstractButton* button : box.buttons()) {
      buttons << QString(button->text()).remove(u'&');
      EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    }
    // The order of the buttons depends on the platform's style, so the names are compared sorted.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Да", "Нет", "Отмена"}));
    box.button(QMessageBox::Cancel)->click();
  });
  EXPECT_EQ(dialogs.AskSaveChanges(nullptr), TCloseAnswer::caCancel);
  // Without this, the test would not show that the checks inside the handler ran at all.
  EXPECT_TRUE(asked);
}

// Pictures of the main window on the sample project, the import report and
// the save dialog in Russian, for a look at the longer texts (the program
// runs at 1366 x 768 on the machines it is written for).
TEST_F(WindowInRussian, Screenshots) {
  const fs::path sample = fs::path(WAYBOOK_SAMPLE_DIR) / "marksdb";
  if (!fs::exists(sample / "marks.sml")) GTEST_SKIP() << "no sample project in " << sample;
  const TUiLanguage language(QLocale(QLocale::Russian, QLocale::Russia));
  // The sample is copied: the import adds to it.
  const fs::path project = fs::path(temp_.path().toStdString()) / "sample";
  fs::copy(sample, project, fs::copy_options::recursive);
  if (fs::exists(sample.parent_path() / "MarksIcons")) {
    // The icons are copied to the same place relative to the project as in the sample, one level
    // above its folder, so the window can show them.
    fs::copy(sample.parent_path() / "MarksIcons", project.parent_path() / "MarksIcons",
             fs::copy_options::recursive);
  }
  TfrmMain window(dialogs_, project.string());
  window.show();
  window.findChild<QAction*>(QStringLiteral("Load1"))->trigger();
  ASSERT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("; ").toStdString();
  // The picture is taken only when the window is really on the screen with its final layout.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(window.grab().save(QStringLiteral(WAYBOOK_ARTIFACT_DIR "/waybook-ru-window.png")));

  // An import with a warning: its report box as the window shows it.
  const fs::path gpx = fs::path(temp_.path().toStdString()) / "trip.gpx";
  // The first waypoint is valid. The second has a latitude of 95, beyond the limit of 90, so it is
  // left out with a warning and the report counts one mark.
  WriteTextFile(gpx,
                "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
                "xmlns=\"http://www.topografix.com/GPX/1/1\"><wpt lat=\"55.75\" lon=\"37.625\">"
                "<name>Родник у моста</name></wpt><wpt lat=\"95\" lon=\"37.6\"><name>Ошибка</name>"
                "</wpt></gpx>\n");
  // The fake file dialog returns this name when the import action asks for a file.
  dialogs_.importFiles = {QString::fromStdString(gpx.string())};
  window.findChild<QAction*>(QStringLiteral("Import1"))->trigger();
  ASSERT_FALSE(dialogs_.messages.isEmpty()) << dialogs_.errors.join("; ").toStdString();
  EXPECT_TRUE(dialogs_.messages.back().startsWith(QStringLiteral("Импортировано меток: 1")))
      << dialogs_.messages.back().toStdString();
  // The fake dialogs only recorded the report, so its text and details are now shown in a real box
  // to be pictured.
  QtEditorDialogs real;
  {
    const ModalAnswer grab([](QWidget& box) {
      // Gives the box time to be laid out and painted before the picture is taken.
      QTest::qWait(200);
      EXPECT_TRUE(box.grab().save(QStringLiteral(WAYBOOK_ARTIFACT_DIR "/waybook-ru-import.png")));
      // Closing the box ends its event loop; otherwise ShowMessage would not return.
      qobject_cast<QDialog*>(&box)->accept();
    });
    real.ShowMessage(&window, dialogs_.messages.back(), dialogs_.details.back());
  }
  {
    // Each handler lives in a block of its own, so the one for the report is gone before the save
    // dialog opens.
    const ModalAnswer grab([](QWidget& dialog) {
      QTest::qWait(300);
      EXPECT_TRUE(dialog.grab().save(QStringLiteral(WAYBOOK_ARTIFACT_DIR "/waybook-ru-save.png")));
      // The dialog is left without choosing a name, so no file is written apart from the picture.
      qobject_cast<QDialog*>(&dialog)->reject();
    });
    real.AskSaveFileName(
        &window, {QStringLiteral(".kml"), QStringLiteral("waybook.kml"),
                  QCoreApplication::translate("waybook",
                                              "Track Files ( *.kml)|*.kml|All Files (*.* )|*.*")});
  }
  dialogs_.closeAnswer = TCloseAnswer::caNo;
}

TEST_F(WindowInRussian, CAndEnglishKeepTheProgramsOwnTexts) {
  // Ukrainian stands for the languages without a translation: it must fall back to English and not
  // to Russian.
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedKingdom),
                                QLocale(QLocale::Ukrainian)}) {
    SCOPED_TRACE(locale.name().toStdString());
    // Language and window are made anew for each locale, so no text is carried over from the one
    // before.
    const TUiLanguage language(locale);
    EXPECT_FALSE(language.Translated());
    TfrmMain window(dialogs_, projectDir_.string());
    EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("Load1"))->text(), "&Load");
    EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("Open1"))->text(),
              QStringLiteral("&Open…"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    // Numbers follow the language of the texts and not the locale: even with the Ukrainian locale,
    // which does not group digits with commas, 1234567 is shown in the English way.
    EXPECT_EQ(ShownNumberLocale().toString(1234567), "1,234,567");
  }
}

}  // namespace
}  // namespace waybook::test
