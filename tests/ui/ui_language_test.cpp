// The program in Russian: chosen from the locale, the "language" setting or
// WAYBOOK_LANGUAGE; "--help", the command line's errors and the batch runs'
// messages in Russian, the files they write unchanged; the window's menus,
// a dialog and a message box in Russian. "C", "en" and languages without a
// translation keep the English texts.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ui_test_support.h"

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

struct LanguageCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> environment;
  const char* settingsLanguage;  // the settings file's "language"; nullptr: no file
  bool russian;
};

struct ProgramRun {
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
    fs::copy_file(WAYBOOK_EXE, projectDir_ / "waybook");
  }

  // Runs the copied executable in the working folder with no display, no
  // language variables but the case's and the case's settings file.
  ProgramRun Run(const QStringList& args, const LanguageCase& language) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL",
                             "LC_MESSAGES", "LANG", "LANGUAGE", "WAYBOOK_LANGUAGE"}) {
      env.remove(name);
    }
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(configDir_.string()));
    for (const auto& [name, value] : language.environment) env.insert(name, value);
    fs::remove_all(configDir_);
    if (language.settingsLanguage != nullptr) {
      fs::create_directories(configDir_ / "waybook");
      WriteFile(configDir_ / "waybook" / "waybook.ini",
                std::string("[General]\nlanguage=") + language.settingsLanguage + "\n");
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(workDir_.string()));
    process.start(QString::fromStdString((projectDir_ / "waybook").string()), args);
    ProgramRun run;
    if (!process.waitForFinished(30000)) {
      process.kill();
      process.waitForFinished();
      ADD_FAILURE() << "waybook did not end: " << args.join(' ').toStdString();
      return run;
    }
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errorOutput = QString::fromUtf8(process.readAllStandardError());
    return run;
  }

  static void WriteFile(const fs::path& file, const std::string& bytes) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr) << file;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }

  QTemporaryDir temp_;
  fs::path projectDir_;
  fs::path workDir_;
  fs::path configDir_;
};

TEST_P(LanguageOfTheProgram, HelpErrorsAndBatchMessages) {
  const LanguageCase& language = GetParam();
  const bool russian = language.russian;

  const ProgramRun help = Run({"--help"}, language);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.output.startsWith(russian ? QStringLiteral("Использование: waybook [ПАПКА]\n")
                                             : QStringLiteral("Usage: waybook [DIR]\n")))
      << help.output.toStdString();
  EXPECT_EQ(help.output.contains(QStringLiteral("  --version          show the version\n")),
            !russian);

  const ProgramRun option = Run({"--verbose"}, language);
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
  EXPECT_TRUE(import.errorOutput.contains(QStringLiteral("notes.txt")));

  // Without a display the window says how to run without one.
  const ProgramRun window = Run({}, language);
  EXPECT_EQ(window.exitCode, 1);
  EXPECT_TRUE(window.errorOutput.startsWith(russian ? QStringLiteral("waybook: дисплей не найден;")
                                                    : QStringLiteral("waybook: no display found;")))
      << window.errorOutput.toStdString();
}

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
  const std::string command = "localedef -i ru_RU -f UTF-8 '" + locales.path().toStdString() +
                              "/ru_RU.UTF-8' >/dev/null 2>&1";
  const bool russianLocale = std::system(command.c_str()) == 0;
  for (const char* language : {"C", "ru"}) {
    const fs::path dir = root / language;
    fs::create_directories(dir / "work");
    WriteProjectTables(dir / "marksdb", SampleCategories(), SampleMarks());
    {
      std::FILE* gpx = std::fopen((dir / "work" / "trip.gpx").c_str(), "wb");
      ASSERT_NE(gpx, nullptr);
      std::fputs(
          "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
          "xmlns=\"http://www.topografix.com/GPX/1/1\"><wpt lat=\"55.75\" lon=\"37.625\">"
          "<name>Родник у моста</name><desc>Глубина 0.5 м</desc></wpt>"
          "<trk><name>Тропа</name><trkseg><trkpt lat=\"55.1\" lon=\"37.1\"/>"
          "<trkpt lat=\"55.2\" lon=\"37.25\"/></trkseg></trk></gpx>\n",
          gpx);
      std::fclose(gpx);
    }
    const std::vector<QStringList> runs = {{"-import", "trip.gpx", "-category", "Поход"},
                                           {"-exportWPT"},
                                           {"-exportMP"},
                                           {"-exportGPX"},
                                           {"-exportKMZ"}};
    for (QStringList args : runs) {
      args << "-project" << QString::fromStdString((dir / "marksdb").string());
      QProcess process;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL",
                               "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        env.remove(name);
      }
      env.insert("WAYBOOK_LANGUAGE", language);
      if (russianLocale && std::string(language) == "ru") {
        env.insert("LOCPATH", locales.path());
        env.insert("LC_ALL", "ru_RU.UTF-8");
      }
      process.setProcessEnvironment(env);
      process.setWorkingDirectory(QString::fromStdString((dir / "work").string()));
      process.start(QStringLiteral(WAYBOOK_EXE), args);
      ASSERT_TRUE(process.waitForFinished(30000));
      ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
  }
  for (const char* file : {"waybook.wpt", "waybook.mp", "waybook.gpx", "waybook.kmz"}) {
    SCOPED_TRACE(file);
    const std::string english = ReadFile(root / "C" / "work" / file);
    EXPECT_FALSE(english.empty());
    EXPECT_EQ(ReadFile(root / "ru" / "work" / file), english);
  }
  for (const char* file : {"marks.sml", "Categorymarks.sml"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ReadFile(root / "ru" / "marksdb" / file), ReadFile(root / "C" / "marksdb" / file));
  }
  EXPECT_NE(ReadFile(root / "ru" / "work" / "waybook.wpt").find("37.625"), std::string::npos);
}

}  // namespace
}  // namespace waybook::test
