// The window program started as a person starts it: the executable copied
// into a copy of the sample project (the layout run.sh makes), on the test's
// display (an X display under xvfb-run, else the offscreen platform). It
// stays up with its window and ends on SIGTERM, by that signal and no other.
#include <gtest/gtest.h>

#include <csignal>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

TEST(ProgramStart, TheWindowStaysUpAndEndsOnSigterm) {
  const fs::path sample(WAYBOOK_SAMPLE_DIR);
  if (!fs::exists(sample / "marksdb")) GTEST_SKIP() << "no sample project in " << sample;
  const bool onScreen = QGuiApplication::platformName() != QStringLiteral("offscreen");
  const struct {
    const char* what;
    bool folderArgument;
  } cases[] = {
      {"no argument: \"Load\" opens the executable's folder", false},
      {"the project folder as the first argument", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const fs::path root(temp.path().toStdString());
    fs::copy(sample, root, fs::copy_options::recursive);
    const fs::path exe = root / "marksdb" / "waybook";
    fs::copy_file(WAYBOOK_EXE, exe);

    QProcess process;
    process.setWorkingDirectory(QString::fromStdString((root / "marksdb").string()));
    QStringList args;
    if (c.folderArgument) args << QString::fromStdString((root / "marksdb").string());
    process.start(QString::fromStdString(exe.string()), args);
    ASSERT_TRUE(process.waitForStarted());
    const bool ended = process.waitForFinished(4000);
    const std::string early = process.readAllStandardError().toStdString();
    ASSERT_FALSE(ended) << "waybook ended at the start (" << process.exitCode() << "): " << early;

    // The display as the person sees it, for a person to look at.
    if (onScreen && c.folderArgument) {
      const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      EXPECT_TRUE(screen.save(QStringLiteral(WAYBOOK_ARTIFACT_DIR "/program_start_%1.png")
                                  .arg(QGuiApplication::platformName())));
    }

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000)) << "waybook did not end on SIGTERM";
    const std::string output = early + process.readAllStandardError().toStdString();
    // Nobody can answer a question at a logout: it ends at once, normally.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(process.exitCode(), 0) << output;
  }
}

}  // namespace
}  // namespace waybook::test
