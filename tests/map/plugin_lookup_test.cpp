// Where the map plugin is looked for: the folders in their order, and a copy
// of this executable in a folder without the plugin (as the program copied
// into a project folder), which still finds it and shows the map.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>

#include "ui/start/window_application.h"

namespace waybook {
namespace {

namespace fs = std::filesystem;

TEST(MapPluginFolders, BesideTheExecutableThenRelativeToItThenInstalledThenTheBuildTree) {
  const QStringList folders = MapPluginFolders(QStringLiteral("/opt/maps/marksdb/"));
  ASSERT_EQ(folders.size(), 4);
  EXPECT_EQ(folders[0], "/opt/maps/marksdb");
  // Relative to the executable's folder, as the installed tree lays it out.
  EXPECT_TRUE(folders[1].startsWith("/opt/maps/") && folders[1].endsWith("/waybook"))
      << folders[1].toStdString();
  EXPECT_TRUE(QDir::isAbsolutePath(folders[2]) && folders[2].endsWith("/waybook"))
      << folders[2].toStdString();
  EXPECT_FALSE(folders[2].startsWith("/opt/maps/")) << folders[2].toStdString();
  EXPECT_EQ(fs::path(folders[3].toStdString()), fs::path(WAYBOOK_MAP_PLUGIN_DIR));
}

TEST(MapPluginFolders, ComeFirstInQtsLibraryPathsInTheirOrder) {
  const QStringList saved = QCoreApplication::libraryPaths();
  UseMapPluginFolders(QStringLiteral("/opt/maps/marksdb"));
  const QStringList paths = QCoreApplication::libraryPaths();
  QCoreApplication::setLibraryPaths(saved);
  const QStringList folders = MapPluginFolders(QStringLiteral("/opt/maps/marksdb"));
  ASSERT_GE(paths.size(), folders.size());
  EXPECT_EQ(paths.mid(0, folders.size()), folders);
  for (const QString& path : saved) EXPECT_TRUE(paths.contains(path)) << path.toStdString();
}

// The copy runs one window test that fails when the panel shows a note in
// place of the map.
TEST(MapPluginLookup, ACopyOfTheProgramInAFolderWithoutThePluginShowsTheMap) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path copy = fs::path(dir.path().toStdString()) / "map_tests";
  fs::copy_file(QCoreApplication::applicationFilePath().toStdString(), copy);
  ASSERT_FALSE(fs::exists(copy.parent_path() / "waybook_map.so"));

  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setWorkingDirectory(dir.path());
  process.start(QString::fromStdString(copy.string()),
                {QStringLiteral("--gtest_filter=MapWindowTest.TheMapOpensInThePanelWithoutANote")});
  ASSERT_TRUE(process.waitForStarted());
  const bool finished = process.waitForFinished(120000);
  if (!finished) {
    process.kill();
    process.waitForFinished();
  }
  const std::string output = process.readAll().toStdString();
  ASSERT_TRUE(finished) << output;
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(process.exitCode(), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

}  // namespace
}  // namespace waybook
