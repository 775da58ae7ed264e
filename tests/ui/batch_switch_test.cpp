// The batch switches: the first argument picks an export of the tables
// beside the executable into the working directory. The executable runs as
// a real process, copied into a project folder, without a display.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "database/project/marks_tables.h"
#include "database/project/project.h"
#include "database/table/data_table.h"
#include "ui/start/batch_start.h"
#include "ui/start/terminal_progress.h"
#include "ui_test_support.h"

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

// Calls the lookup directly, without starting a process. The rows vary spelling, letter case, a
// trailing space, the leading dash and the position of the switch. Arguments after the first must
// not matter: the row with "-exportKMZ" and then "-exportMP" still has to give waybook.kmz.
TEST(BatchSwitch, OnlyTheExactFirstArgumentPicksAnExport) {
  const struct {
    std::vector<const char*> args;
    const char* file;  // nullptr: the interactive start
  } cases[] = {
      {{"waybook", "-exportMP"}, "waybook.mp"},
      {{"waybook", "-exportKMZ"}, "waybook.kmz"},
      {{"waybook", "-exportWPT"}, "waybook.wpt"},
      {{"waybook", "-exportGPX"}, "waybook.gpx"},
      {{"waybook", "-exportKMZ", "-exportMP", "x"}, "waybook.kmz"},
      {{"waybook"}, nullptr},
      {{"waybook", "-exportmp"}, nullptr},
      {{"waybook", "-EXPORTKMZ"}, nullptr},
      {{"waybook", "-exportWPT "}, nullptr},
      {{"waybook", "exportWPT"}, nullptr},
      {{"waybook", "-exportKML"}, nullptr},
      {{"waybook", "x", "-exportWPT"}, nullptr},
  };
  for (const auto& c : cases) {
    // The count includes the program name, so the one-element row passes 1 and has no first
    // argument. These vectors have no null pointer at the end, unlike the argument list of main,
    // so the lookup must go by the count.
    const TBatchExport* batch = FindBatchExport(int(c.args.size()), c.args.data());
    const std::string args = c.args.size() > 1 ? c.args[1] : "(none)";
    if (c.file == nullptr) {
      EXPECT_EQ(batch, nullptr) << args;
    } else {
      // ASSERT and not EXPECT, because the next line reads through the pointer.
      ASSERT_NE(batch, nullptr) << args;
      EXPECT_EQ(batch->fileName, c.file) << args;
    }
  }
}

// The percentage is rounded down: 199999 of 200000 is 99.9995 % and must show as 99%, so 100% is
// kept for a finished job. A count beyond the total is held to it, 300 of 200 becoming "200 of
// 200", and a total of zero gives the text without numbers.
TEST(TerminalProgress, TheLineSaysHowFarAndNothingGoesToAPipe) {
  const struct {
    std::size_t done, total;
    const char* line;
  } cases[] = {
      {0, 0, "Exporting..."},
      {0, 200000, "Exporting 0% (0 of 200000)"},
      {90000, 200000, "Exporting 45% (90000 of 200000)"},
      {199999, 200000, "Exporting 99% (199999 of 200000)"},
      {300, 200, "Exporting 100% (200 of 200)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressLineText("Exporting", c.done, c.total), c.line);

  // A pipe is a descriptor that is no terminal, as when standard error is redirected. ends[0] is
  // the reading end and ends[1] the writing end.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    // The inner scope destroys the object while the writing end is still open, so anything its
    // destructor wrote would land in the pipe as well and be found below.
    TerminalProgress progress(ends[1]);
    EXPECT_FALSE(progress.Active());
    progress.Show("Opening the project");
    progress.Update("Exporting", 1, 2);
  }
  ::close(ends[1]);
  char byte = 0;
  // read gives 0 only when the pipe is empty and its writing end is closed. A byte written by the
  // progress line would give 1, and a writing end left open would make this call wait for ever.
  EXPECT_EQ(::read(ends[0], &byte, 1), 0) << "something was written";
  ::close(ends[0]);
}

struct RunResult {
  // Stays -1 when Run gives up waiting, so that a comparison with an expected 0, 1 or 2 fails too.
  int exitCode = -1;
  bool crashed = false;
  QString errorOutput;
  QString output;
};

// Each test gets its own temporary folder with two siblings in it: the project folder with the
// tables and the executable, and an initially empty working folder. Keeping them apart lets a test
// tell a file written to the working directory from one written beside the executable.
class BatchRunTest : public ::testing::Test {
 protected:
  BatchRunTest()
      : projectDir_(fs::path(temp_.path().toStdString()) / "marksdb"),
        workDir_(fs::path(temp_.path().toStdString()) / "work") {
    fs::create_directories(workDir_);
    // Comes before the copy below: copy_file makes no folders, and nothing else in this
    // constructor creates projectDir_.
    WriteProjectTables(projectDir_, SampleCategories(), SampleMarks());
    fs::copy_file(WAYBOOK_EXE, projectDir_ / "waybook");
  }

  // Runs the copied executable in the working folder with no display.
  RunResult Run(const QStringList& args, const QProcessEnvironment& extra = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The display variables go out first and the extra ones come in afterwards, so a test can put
    // one of them back, as the test with QT_QPA_PLATFORM=xcb does.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    env.insert(extra);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(workDir_.string()));
    process.start(QString::fromStdString((projectDir_ / "waybook").string()), args);
    RunResult result;
    if (!process.waitForFinished(30000)) {
      process.kill();
      // Waits for the killed process to be gone before the QProcess object is destroyed at the
      // return.
      process.waitForFinished();
      ADD_FAILURE() << "waybook did not end: " << args.join(' ').toStdString();
      return result;
    }
    // The exit code means something only after a normal exit, so a crash is kept as a separate
    // flag.
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return result;
  }

  // Runs the copied executable in the working folder with no display and
  // standard error on a terminal; gives what the terminal got.
  std::string RunOnTerminal(const std::vector<std::string>& args) {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "no terminal to be had";
      return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order they are added. Standard output goes to /dev/null
    // so that the terminal receives standard error alone.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    // Descriptors from openpty are inherited, so both are closed in the child. The slave may go
    // only after the dup2 above has made its copy as descriptor 2.
    posix_spawn_file_actions_addclose(&actions, master);
    posix_spawn_file_actions_addclose(&actions, slave);
    // Changes the folder in the child alone; the working directory of the test process stays as it
    // is.
    posix_spawn_file_actions_addchdir_np(&actions, workDir_.c_str());
    const std::string exe = (projectDir_ / "waybook").string();
    // The array holds bare pointers into exe and args, so both must live until posix_spawn has
    // returned. By convention the first entry is the program itself, and a null pointer ends the
    // list.
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The strings are all collected before a pointer to one is taken. Filling both vectors in one
    // loop would leave dangling pointers as soon as env grew and moved its strings.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      // The "=" belongs to the prefix, so a variable whose name merely begins with DISPLAY is
      // passed on.
      if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
          entry.starts_with("QT_QPA_PLATFORM=")) {
        continue;
      }
      env.emplace_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, 0 for success, and takes the path as given
    // without searching PATH.
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(slave);
    std::string got;
    if (spawned == 0) {
      char buffer[4096];
      // Collects output until the terminal is closed. This process has already closed its own
      // slave end; were it still open, read would go on waiting after the child had ended.
      for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // EIO once the process has closed the terminal
        got.append(buffer, std::size_t(n));
      }
      // The wait comes after the reading. In the other order, a child that filled the terminal's
      // buffer would block on its write while this process waited for it to end.
      int status = 0;
      ::waitpid(pid, &status, 0);
      // Every run through this helper is expected to succeed; on failure the message shows what
      // the terminal got.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << got;
    } else {
      ADD_FAILURE() << "cannot start " << exe;
    }
    ::close(master);
    return got;
  }

  // Gives the bare names of whatever lies in the working folder, folders included. The order of a
  // directory listing is not defined, which does no harm while callers compare with nothing or
  // with a single name.
  std::vector<std::string> Written() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(workDir_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // Members are initialised in the order of declaration, and both paths are built from temp_, so
  // it must stay first. Its destructor removes the whole folder after the test.
  QTemporaryDir temp_;
  fs::path projectDir_;
  fs::path workDir_;
};

TEST_F(BatchRunTest, ASwitchExportsTheVisibleMarksIntoTheWorkingDirectory) {
  const struct {
    QStringList args;
    const char* file;
    const char* content;  // a text the file holds
  } cases[] = {
      {{"-exportWPT"}, "waybook.wpt", "OziExplorer Waypoint File Version 1.1"},
      {{"-exportMP"}, "waybook.mp", "[IMG ID]"},
      {{"-exportGPX"}, "waybook.gpx", "<gpx version=\"1.1\" creator=\"waybook\""},
      {{"-exportKMZ", "-exportMP", "more"}, "waybook.kmz", "PK"},
  };
  const std::string projectBefore = ReadFile(projectDir_ / kMarksFile);
  for (const auto& c : cases) {
    // Each case starts from an empty folder. Otherwise the second case would still find
    // waybook.wpt there, and the check for exactly one written file would fail.
    fs::remove_all(workDir_);
    fs::create_directories(workDir_);
    const RunResult result = Run(c.args);
    EXPECT_FALSE(result.crashed) << c.file;
    EXPECT_EQ(result.exitCode, 0) << c.file << ": " << result.errorOutput.toStdString();
    // Standard error is no terminal here: no progress line.
    EXPECT_EQ(result.errorOutput, "") << c.file;
    EXPECT_EQ(Written(), std::vector<std::string>{c.file});
    const std::string written = ReadFile(workDir_ / c.file);
    // The text may stand anywhere in the file. For the KMZ, a ZIP archive whose content is
    // compressed, only the letters "PK" of the ZIP signature are looked for.
    EXPECT_NE(written.find(c.content), std::string::npos) << c.file;
  }
  // The project folder holds what it held.
  EXPECT_EQ(ReadFile(projectDir_ / kMarksFile), projectBefore);
  // The import tests expect this backup after a save; its absence here goes with the unchanged
  // marks table to show that the export saved nothing.
  EXPECT_FALSE(fs::exists(projectDir_ / "marks.~sml"));
  EXPECT_FALSE(fs::exists(projectDir_ / "waybook.wpt"));
}

// On a terminal, standard error shows one line of progress, rewritten in
// place and cleared at the end, so that nothing of it stays on the screen.
TEST_F(BatchRunTest, ATerminalShowsOneProgressLineClearedAtTheEnd) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> lines;  // in order
  } cases[] = {
      {{"-exportWPT"}, {"Opening the project...", "Exporting..."}},
      {{"-import", (workDir_ / "shared.gpx").string(), "-category", "Новые"},
       {"Opening the project...", "Reading files 0% (0 of 1)", "Saving..."}},
  };
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before a process reads it. The other tests write their input files the same way.
  std::ofstream(workDir_ / "shared.gpx") << R"(<?xml version="1.0"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="59.5" lon="30.25"><name>Родник</name></wpt>
</gpx>)";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const std::string got = RunOnTerminal(c.args);
    std::size_t from = 0;
    for (const std::string& line : c.lines) {
      // Each state of the line is a carriage return, the text and the code that erases to the end
      // of the line. Searching from just after the last hit checks the order and allows other
      // updates in between. When a line is missing, the search for the next one starts from the
      // same place.
      const std::size_t at = got.find("\r" + line + "\x1b[K", from);
      EXPECT_NE(at, std::string::npos) << line << " in " << got;
      if (at != std::string::npos) from = at + 1;
    }
    // The last thing sent must be an empty line state. A line feed anywhere would have moved the
    // progress to a new row and left the old one on the screen.
    EXPECT_TRUE(got.ends_with("\r\x1b[K")) << got;
    EXPECT_EQ(got.find('\n'), std::string::npos) << got;
  }
}

TEST_F(BatchRunTest, TheWaypointFileHoldsTheMarksOfVisibleCategoriesOnly) {
  ASSERT_EQ(Run({"-exportWPT"}).exitCode, 0);
  const std::string wpt = ReadFile(workDir_ / "waybook.wpt");
  // The two marks that must be found also show that names in this form can be matched in the file,
  // so the missing third one means it was left out, not that the search text was wrong.
  EXPECT_NE(wpt.find(Cp("Брод у моста")), std::string::npos);
  EXPECT_NE(wpt.find(Cp("Ключ")), std::string::npos);
  EXPECT_EQ(wpt.find(Cp("Тайник")), std::string::npos);
}

TEST_F(BatchRunTest, MarksOfNoCategoryAreCountedOnStandardError) {
  std::vector<MarkRow> marks = SampleMarks();
  // Both marks name category 9. The warning must count exactly these two, so none of the sample
  // marks may be without a category, and the export still ends with 0: the marks are left out and
  // the run is no failure.
  marks.push_back({40, "Lost", 9});
  marks.push_back({41, "Gone", 9});
  WriteProjectTables(projectDir_, SampleCategories(), marks);
  const RunResult result = Run({"-exportWPT"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.errorOutput.startsWith("Warning: 2 marks belong to no category"))
      << result.errorOutput.toStdString();
  EXPECT_EQ(ReadFile(workDir_ / "waybook.wpt").find("Lost"), std::string::npos);
}

// Any other first argument starts the window, which needs a display: with
// none it stops before anything could be exported.
TEST_F(BatchRunTest, AnyOtherFirstArgumentStartsTheWindowAndExportsNothing) {
  // Names a platform that needs an X server, while Run has taken DISPLAY out of the environment,
  // so the window cannot open.
  QProcessEnvironment xcb;
  xcb.insert("QT_QPA_PLATFORM", "xcb");
  for (const QStringList& args :
       {QStringList{"-exportmp"}, QStringList{"-EXPORTWPT"}, QStringList{"x", "-exportKMZ"}}) {
    const RunResult result = Run(args, xcb);
    // Either end will do: Qt may abort the process, or the program may leave with an error code.
    // What counts is that the run does not pass for a successful export.
    EXPECT_TRUE(result.crashed || result.exitCode != 0) << args.join(' ').toStdString();
    // This is how a failing batch run begins its message, so finding it would mean the argument
    // had been taken for a switch.
    EXPECT_FALSE(result.errorOutput.contains("Application Error"));
    EXPECT_TRUE(Written().empty()) << args.join(' ').toStdString();
  }
}

TEST_F(BatchRunTest, AFailingBatchPrintsTheErrorAndEndsWithExitCode1) {
  // A folder with the name of the output file makes the opening fail whoever runs the test;
  // withdrawn write permission would not stop root.
  fs::create_directories(workDir_ / "waybook.mp");  // cannot be written as a file
  const RunResult unwritable = Run({"-exportMP"});
  EXPECT_FALSE(unwritable.crashed);
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_TRUE(unwritable.errorOutput.startsWith("Application Error: "))
      << unwritable.errorOutput.toStdString();
  EXPECT_TRUE(unwritable.errorOutput.contains("waybook.mp"))
      << unwritable.errorOutput.toStdString();

  // The second failure comes from the input side: the categories table is gone. The folder left
  // from the first half is called waybook.mp and does not get in the way of a waypoint export.
  fs::remove(projectDir_ / kCategoriesFile);
  const RunResult missing = Run({"-exportWPT"});
  EXPECT_FALSE(missing.crashed);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.errorOutput.startsWith("Application Error: "))
      << missing.errorOutput.toStdString();
  EXPECT_TRUE(missing.errorOutput.contains("Categorymarks.sml"))
      << missing.errorOutput.toStdString();
  // A run that cannot read its tables must not leave an export file behind, not even an empty one.
  EXPECT_FALSE(fs::exists(workDir_ / "waybook.wpt"));
}

// Tables stored with pending changes are exported as they stand; the run
// asks nothing and writes no table.
TEST_F(BatchRunTest, StoredPendingChangesAreExportedWithoutAQuestion) {
  // Builds the stored state through the table class itself. The categories table is configured
  // first because the configuration of the marks table takes it as an argument.
  DataTable cats("CDCats");
  DataTable marks("CDMarks");
  ConfigureCategoriesTable(cats);
  ConfigureMarksTable(marks, cats);
  cats.LoadFromFile(projectDir_ / kCategoriesFile);
  marks.LoadFromFile(projectDir_ / kMarksFile);
  marks.Edit();
  marks.SetAsString(marks.Field("name"), Cp("Брод пониже"));
  marks.Post();
  marks.SaveToFile(projectDir_ / kMarksFile);
  const std::string stored = ReadFile(projectDir_ / kMarksFile);
  // Checks the starting point: without a change log in the stored file, the rest would pass
  // without testing pending changes at all.
  ASSERT_NE(stored.find("CHANGE_LOG"), std::string::npos);

  const RunResult result = Run({"-exportWPT"});
  EXPECT_EQ(result.exitCode, 0) << result.errorOutput.toStdString();
  const std::string wpt = ReadFile(workDir_ / "waybook.wpt");
  EXPECT_NE(wpt.find(Cp("Брод пониже")), std::string::npos);
  // Compares the whole file, so a change log that was merged or written anew would show.
  EXPECT_EQ(ReadFile(projectDir_ / kMarksFile), stored);
  EXPECT_FALSE(fs::exists(projectDir_ / "marks.~sml"));
}

// Coordinates keep "." under a locale whose decimal separator is a comma.
TEST_F(BatchRunTest, NumbersDoNotDependOnTheLocale) {
  QTemporaryDir locales;
  // Compiles the locale into a temporary folder, so the test does not depend on which locales the
  // system has installed. Where localedef is missing or fails, the test is skipped.
  const std::string command = "localedef -i de_DE -f UTF-8 '" + locales.path().toStdString() +
                              "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot compile de_DE.UTF-8";
  ASSERT_EQ(Run({"-exportWPT"}).exitCode, 0);
  // Read before the second run, which writes a file of the same name in the same folder.
  const std::string plain = ReadFile(workDir_ / "waybook.wpt");
  QProcessEnvironment german;
  // LOCPATH leads the C library to the folder just compiled, and LC_ALL outweighs LANG and the
  // single LC_ variables that the environment may hold.
  german.insert("LOCPATH", locales.path());
  german.insert("LC_ALL", "de_DE.UTF-8");
  ASSERT_EQ(Run({"-exportWPT"}, german).exitCode, 0);
  EXPECT_EQ(ReadFile(workDir_ / "waybook.wpt"), plain);
  // Two equal files could both contain commas if the surrounding environment already used such a
  // locale, so the number is also looked for literally.
  EXPECT_NE(plain.find("37.500000"), std::string::npos);
}

// "--help" and "--version" need no display; an unknown "--" option is an
// error with the usage; the window without a display says so and ends.
TEST_F(BatchRunTest, HelpVersionAndUnknownOptionsWithoutADisplay) {
  // A nullptr leaves that stream unchecked. The codes tell two kinds of error apart: 2 for an
  // unknown option, 1 for a missing display or folder. In the row "x --verbose" the option is
  // reported although it comes second.
  const struct {
    QStringList args;
    int exitCode;
    const char* output;       // on standard output, or nullptr
    const char* errorOutput;  // on standard error, or nullptr
  } cases[] = {
      {{"--help"}, 0, "-exportKMZ", nullptr},
      {{"--help"}, 0, "-skip-duplicates", nullptr},
      {{"--version"}, 0, "waybook 0.", nullptr},
      {{"--verbose"}, 2, nullptr, "unknown option '--verbose'\nUsage: waybook"},
      {{"x", "--verbose"}, 2, nullptr, "unknown option '--verbose'"},
      {{}, 1, nullptr, "waybook: no display found; the batch switches run without one"},
      {{"missing-folder"}, 1, nullptr, "'missing-folder' does not exist"},
  };
  for (const auto& c : cases) {
    const RunResult result = Run(c.args);
    const std::string args = c.args.join(' ').toStdString();
    EXPECT_FALSE(result.crashed) << args;
    EXPECT_EQ(result.exitCode, c.exitCode) << args << ": " << result.errorOutput.toStdString();
    if (c.output) {
      EXPECT_TRUE(result.output.contains(c.output)) << args;
    }
    if (c.errorOutput) {
      EXPECT_TRUE(result.errorOutput.contains(c.errorOutput))
          << args << ": " << result.errorOutput.toStdString();
    }
    EXPECT_TRUE(Written().empty()) << args;
  }
}

// "-project DIR" reads another folder's tables; the settings file and the
// environment set the header lines of the waypoint and map files.
TEST_F(BatchRunTest, AProjectFolderAndTheUserSettingsAreUsed) {
  const fs::path other = fs::path(temp_.path().toStdString()) / "other";
  // The 4 in the mark's row is the id of the category "Only". Its single mark "Lonely" tells this
  // folder's tables from those beside the executable, which hold "Ключ".
  WriteProjectTables(other, {{4, "Only"}}, {{41, "Lonely", 4, 0}});
  const fs::path config = fs::path(temp_.path().toStdString()) / "config";
  fs::create_directories(config / "waybook");
  {
    std::ofstream ini(config / "waybook" / "waybook.ini");
    ini << "[export]\nwptSiteLine=maps.example.org\nmpCopyright=from the file\n";
  }
  QProcessEnvironment env;
  // Points the program at this settings folder in place of the one belonging to whoever runs the
  // test.
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
  env.insert("WAYBOOK_MP_COPYRIGHT", QString::fromUtf8("Иван,2026"));
  for (const char* sw : {"-exportWPT", "-exportMP"}) {
    const RunResult result = Run({sw, "-project", QString::fromStdString(other.string())}, env);
    EXPECT_EQ(result.exitCode, 0) << sw << ": " << result.errorOutput.toStdString();
  }
  const std::string wpt = ReadFile(workDir_ / "waybook.wpt");
  EXPECT_NE(wpt.find("Lonely"), std::string::npos);
  EXPECT_EQ(wpt.find(Cp("Ключ")), std::string::npos);
  // The line breaks on both sides make sure that the setting fills a whole line.
  EXPECT_NE(wpt.find("\r\nmaps.example.org\r\n"), std::string::npos);
  EXPECT_NE(ReadFile(workDir_ / "waybook.mp").find("Copyright=" + Cp("Иван,2026") + "\r\n"),
            std::string::npos);

  const RunResult missing = Run({"-exportWPT", "-project", "nowhere"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.errorOutput.contains("'nowhere'")) << missing.errorOutput.toStdString();
}

// "-import" adds the marks of files to a category, made when missing, and
// saves with backups; a file it cannot read ends the run with nothing saved.
TEST_F(BatchRunTest, ImportAddsMarksToANamedCategoryAndSaves) {
  const fs::path gpx = workDir_ / "shared.gpx";
  std::ofstream(gpx) << R"(<?xml version="1.0"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="59.5" lon="30.25"><name>Родник</name></wpt>
  <wpt lat="59.6" lon="30.5"><name>Брод</name></wpt>
</gpx>)";
  const fs::path broken = workDir_ / "broken.kml";
  std::ofstream(broken) << "<kml><Placemark>";
  const std::string before = ReadFile(projectDir_ / kMarksFile);

  // The readable file comes first, so the failure strikes when one file could already have been
  // taken in. Still no mark of it may reach the stored table.
  const RunResult failed = Run({"-import", QString::fromStdString(gpx.string()),
                                QString::fromStdString(broken.string()), "-category", "Новые"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_TRUE(failed.errorOutput.startsWith("Application Error: "))
      << failed.errorOutput.toStdString();
  EXPECT_TRUE(failed.errorOutput.contains("broken.kml")) << failed.errorOutput.toStdString();
  EXPECT_EQ(ReadFile(projectDir_ / kMarksFile), before);
  EXPECT_FALSE(fs::exists(projectDir_ / "marks.~sml"));

  const RunResult done =
      Run({"-import", QString::fromStdString(gpx.string()), "-category", "Новые"});
  ASSERT_EQ(done.exitCode, 0) << done.errorOutput.toStdString();
  EXPECT_EQ(done.output, "Imported 2 marks from 1 files into \"Новые\"\n");
  EXPECT_EQ(done.errorOutput, "");
  EXPECT_TRUE(fs::exists(projectDir_ / "marks.~sml"));
  // Opens the saved project in the test process to see what the run really stored, apart from what
  // it reported.
  MarksProject project;
  project.OpenProject(projectDir_.string() + "/");
  DataTable& cats = project.CDCats();
  DataTable& marks = project.CDMarks();
  bool found = false;
  // The marks table follows the current category, so the count inside the loop is that of "Новые"
  // alone.
  for (cats.First(); !cats.Eof(); cats.Next()) {
    if (cats.AsString(cats.Field("name")) != Cp("Новые")) continue;
    found = true;
    EXPECT_TRUE(cats.AsBoolean(cats.Field("visible")));
    ASSERT_EQ(marks.RecordCount(), 2);
    marks.First();
    // The file lists "Родник" first, so the marks are not presented in the order they were
    // imported.
    EXPECT_EQ(marks.AsString(marks.Field("name")), Cp("Брод"));
  }
  // Without this flag the test would pass when the category was never made, as the checks inside
  // the loop would not run.
  EXPECT_TRUE(found);
}

// Imports started at the same moment on one project each read and write the
// tables under the folder lock: one category "Same" is made, and the marks
// a run added are seen by the next as already there.
TEST_F(BatchRunTest, ImportsStartedTogetherMakeOneCategoryAndAddTheMarksOnce) {
  const fs::path gpx = workDir_ / "same.gpx";
  std::ofstream(gpx) << R"(<gpx><wpt lat="59.5" lon="30.25"><name>Spring</name></wpt>
<wpt lat="59.6" lon="30.5"><name>Ford</name></wpt></gpx>)";
  const QStringList args{"-import", QString::fromStdString(gpx.string()), "-category", "Same",
                         "-skip-duplicates"};
  // Run waits for its process to end and so cannot overlap runs; the same environment is set up
  // here by hand.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  // A QProcess can be neither copied nor moved, so the vector holds pointers.
  std::vector<std::unique_ptr<QProcess>> runs;
  for (int i = 0; i < 4; ++i) {
    auto& process = runs.emplace_back(std::make_unique<QProcess>());
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(QString::fromStdString(workDir_.string()));
  }
  // All four are prepared before the first is started, which brings their starts close together.
  for (auto& process : runs) {
    process->start(QString::fromStdString((projectDir_ / "waybook").string()), args);
  }
  for (auto& process : runs) {
    ASSERT_TRUE(process->waitForFinished(60000));
    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
  }
  MarksProject project;
  project.OpenProject(projectDir_.string() + "/");
  DataTable& cats = project.CDCats();
  int same = 0;
  for (cats.First(); !cats.Eof(); cats.Next()) {
    if (cats.AsString(cats.Field("name")) != "Same") continue;
    ++same;
    // Each of the four runs brings the same two marks. Had every run added them, there would be 8;
    // with the repeats skipped, 2 remain.
    EXPECT_EQ(project.CDMarks().RecordCount(), 2);
  }
  EXPECT_EQ(same, 1);
}

// Names longer than their field are cut as they are stored, and the run says
// so; "-category" with such a name finds the category the first run made, and
// "-skip-duplicates" the marks it added.
TEST_F(BatchRunTest, NamesOverTheirWidthAreCutSaidAndFoundAgain) {
  const std::string longMark(300, 'm');
  const fs::path gpx = workDir_ / "long.gpx";
  std::ofstream(gpx) << "<gpx><wpt lat=\"59.5\" lon=\"30.25\"><name>" << longMark
                     << "</name></wpt></gpx>";
  // Both names exceed their field: the mark has 300 characters and is stored with the first 255.
  // The second run passes the full names again, so it can find what is stored only if names are
  // cut before they are compared.
  const QString category(400, QChar('c'));
  const QStringList args{"-import", QString::fromStdString(gpx.string()), "-category", category,
                         "-skip-duplicates"};
  const RunResult first = Run(args);
  ASSERT_EQ(first.exitCode, 0) << first.errorOutput.toStdString();
  EXPECT_TRUE(first.errorOutput.contains("category name is cut"))
      << first.errorOutput.toStdString();
  EXPECT_TRUE(first.errorOutput.contains("long.gpx: 1 mark name is longer than 255 characters"))
      << first.errorOutput.toStdString();
  const RunResult second = Run(args);
  ASSERT_EQ(second.exitCode, 0) << second.errorOutput.toStdString();
  EXPECT_TRUE(second.output.contains("(1 already there, skipped)")) << second.output.toStdString();

  MarksProject project;
  project.OpenProject(projectDir_.string() + "/");
  DataTable& cats = project.CDCats();
  int made = 0;
  for (cats.First(); !cats.Eof(); cats.Next()) {
    const std::string name = cats.AsString(cats.Field("name"));
    // The stored category name is shorter than the 400 letters given, so it is recognised by its
    // first letter. The test for an empty name guards the access to that letter.
    if (name.empty() || name[0] != 'c') continue;
    ++made;
    ASSERT_EQ(project.CDMarks().RecordCount(), 1);
    EXPECT_EQ(project.CDMarks().AsString(project.CDMarks().Field("name")), longMark.substr(0, 255));
  }
  EXPECT_EQ(made, 1);
}

// The run says what it did: the count on standard output, each warning on
// standard error; "-skip-duplicates" leaves out the marks the category holds
// already, so the same files imported again add nothing.
TEST_F(BatchRunTest, ImportReportsItsCountAndWarningsAndSkipsMarksAlreadyThere) {
  const fs::path gpx = workDir_ / "trip.gpx";
  // The waypoint and the two-point first segment give one mark each, and the second segment is
  // empty. The KML file below adds one mark for its track and has one placemark without geometry,
  // which makes 3 marks in all.
  std::ofstream(gpx) << R"(<gpx><wpt lat="59.5" lon="30.25"><name>Родник</name></wpt>
<trk><name>Loop</name><trkseg><trkpt lat="1" lon="1"/><trkpt lat="1" lon="2"/></trkseg><trkseg/></trk>
</gpx>)";
  const fs::path kml = workDir_ / "trip.kml";
  std::ofstream(kml) << R"(<kml><Placemark><name>Münster</name>
<gx:Track><gx:coord>7.6 51.9</gx:coord><gx:coord>7.7 51.95</gx:coord></gx:Track></Placemark>
<Placemark><name>Empty</name></Placemark></kml>)";
  const QStringList files{QString::fromStdString(gpx.string()),
                          QString::fromStdString(kml.string())};
  // The runs build on one another. "Броды" starts with 1 mark: 1 + 3 = 4, then 4 + 0 = 4 with the
  // repeats skipped, then 4 + 3 = 7, as without the switch the same marks are added again.
  const struct {
    QStringList extra;
    const char* output;
    int marks;  // in the first category, "Броды", afterwards
  } runs[] = {
      {{}, "Imported 3 marks from 2 files into \"Броды\"\n", 4},
      {{"-skip-duplicates"},
       "Imported 0 marks from 2 files into \"Броды\" (3 already there, skipped)\n",
       4},
      {{}, "Imported 3 marks from 2 files into \"Броды\"\n", 7},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.output);
    const RunResult result = Run(QStringList{"-import"} + files + run.extra);
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput.toStdString();
    EXPECT_EQ(result.output.toStdString(), run.output);
    // Compares the whole text, so the order of the warnings counts and no other line may appear.
    // They are the same in the second run, where no mark is added.
    EXPECT_EQ(result.errorOutput.toStdString(),
              "Warning: trip.gpx: track \"Loop\" segment 2: no points; skipped\n"
              "Warning: trip.kml: placemark \"Empty\": no geometry; skipped\n"
              "Warning: trip.kml: 1 character has no Windows-1251 form and was stored without "
              "its marks (\"ü\" as \"u\")\n");
    MarksProject project;
    project.OpenProject(projectDir_.string() + "/");
    // No category is chosen after opening, so the count is that of the category current at the
    // start, the first one.
    EXPECT_EQ(project.CDMarks().RecordCount(), run.marks);
  }
}

}  // namespace
}  // namespace waybook::test
