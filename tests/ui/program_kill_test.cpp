// The window program started as a person starts it, on an X display, given
// a posted edit by real mouse and key input (xdotool), then killed with
// SIGKILL a second later (and again ended by SIGTERM, as at a logout):
// started again, it offers the edit, restores it on Return and saves it with
// a click on "Save".
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <string>

#include "UnMain.h"
#include "ui_test_support.h"

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

// Runs xdotool; its standard output.
std::string xdotool(const QStringList& args, int timeoutMs = 10000) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), args);
  if (!tool.waitForFinished(timeoutMs)) {
    tool.kill();
    tool.waitForFinished();
    ADD_FAILURE() << "xdotool " << args.join(' ').toStdString() << " did not end";
    return {};
  }
  return tool.readAllStandardOutput().toStdString();
}

void clickAt(const QPoint& global) {
  xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
  xdotool({"click", "1"});
  QTest::qWait(300);
}

// Where the program's window shows a cell and the menu bar's "Save": the
// same window made here, on the same display, lays them out alike.
struct Places {
  QPoint secondMarkName;
  QPoint save;
};

Places placesOf(const fs::path& project) {
  FakeDialogs dialogs;
  TfrmMain window(dialogs, project.string());
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.OpenProjectAtStart(project.string());
  QTest::qWait(200);
  Places places;
  DataGrid& marks = window.GRMarks();
  const QRect cell = marks.visualRect(marks.Model().index(1, marks.Model().ColumnOf("name")));
  places.secondMarkName = marks.viewport()->mapToGlobal(cell.center());
  QMenuBar* bar = window.menuBar();
  auto* save = window.findChild<QAction*>(QStringLiteral("Save1"));
  places.save = bar->mapToGlobal(bar->actionGeometry(save).center());
  return places;
}

bool waitForWindow(const QString& title) {
  return !xdotool({"search", "--sync", "--onlyvisible", "--name", title}).empty();
}

TEST(ProgramKill, AnEditPostedASecondBeforeAKillOrALogoutIsRestoredAndSaved) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
    GTEST_SKIP() << "needs an X display (runs under xvfb-run in ./test.sh)";
  }
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
    GTEST_SKIP() << "needs xdotool";
  }
  const fs::path sample(WAYBOOK_SAMPLE_DIR);
  if (!fs::exists(sample / "marksdb")) GTEST_SKIP() << "no sample project in " << sample;
  QTemporaryDir temp;
  const fs::path root(temp.path().toStdString());
  fs::copy(sample, root, fs::copy_options::recursive);
  const fs::path project = root / "marksdb";
  const fs::path exe = project / "waybook";
  fs::copy_file(WAYBOOK_EXE, exe);
  const Places places = placesOf(project);

  const auto start = [&](QProcess& process) {
    process.setWorkingDirectory(QString::fromStdString(project.string()));
    process.start(QString::fromStdString(exe.string()), {QString::fromStdString(project.string())});
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(waitForWindow(QStringLiteral("Project :")));
    QTest::qWait(500);
  };

  // A kill, then a logout's SIGTERM: the edit is there after both.
  for (const bool kill : {true, false}) {
    SCOPED_TRACE(kill ? "SIGKILL" : "SIGTERM");
    QProcess first;
    start(first);
    clickAt(places.secondMarkName);
    const QString name = kill ? QStringLiteral("Zed") : QStringLiteral("Zee");
    xdotool({"type", "--delay", "30", name});
    xdotool({"key", "Return", "Down"});
    QTest::qWait(1000);
    if (kill) {
      first.kill();
    } else {
      first.terminate();
    }
    ASSERT_TRUE(first.waitForFinished(5000));
    EXPECT_EQ(first.exitStatus(), kill ? QProcess::CrashExit : QProcess::NormalExit);
    ASSERT_EQ(ReadFile(project / "marks.sml").find(name.toStdString()), std::string::npos);

    QProcess second;
    start(second);
    ASSERT_TRUE(waitForWindow(QString::fromUtf8(kApplicationTitle))) << "no restore question";
    QTest::qWait(300);
    xdotool({"key", "Return"});  // "Restore", the default button
    QTest::qWait(500);
    clickAt(places.save);
    const bool saved = QTest::qWaitFor(
        [&] {
          return ReadFile(project / "marks.sml").find(name.toStdString()) != std::string::npos;
        },
        5000);
    second.terminate();
    second.waitForFinished(10000);
    EXPECT_TRUE(saved) << second.readAllStandardError().toStdString();
  }
}

}  // namespace
}  // namespace waybook::test
