// The user's settings file and the environment variables over it.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>

#include "ui/map/map_settings.h"
#include "ui/start/user_settings.h"
#include "ui_test_support.h"

namespace waybook::test {
namespace {

// Points the settings at a scratch folder for the test's lifetime.
class UserSettingsTest : public ::testing::Test {
 protected:
  // The member temp_ is constructed before this body runs, so its path is ready here. Variables
  // inherited from the shell are removed, or they could override the defaults and the file under
  // test.
  UserSettingsTest() {
    qputenv("XDG_CONFIG_HOME", temp_.path().toUtf8());
    for (const char* name : kVariables) qunsetenv(name);
    // The stream in WriteIni creates a file but no folders.
    QDir(temp_.path()).mkpath(QStringLiteral("waybook"));
  }
  // This body runs before temp_ is destroyed, so the variable is gone before its folder is.
  ~UserSettingsTest() override {
    qunsetenv("XDG_CONFIG_HOME");
    for (const char* name : kVariables) qunsetenv(name);
  }
  void WriteIni(const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the settings are read.
    std::ofstream(temp_.path().toStdString() + "/waybook/waybook.ini") << text;
  }

  static constexpr const char* kVariables[] = {"WAYBOOK_WPT_SITE_LINE", "WAYBOOK_MP_COPYRIGHT",
                                               "WAYBOOK_TILE_URL", "WAYBOOK_TILE_ATTRIBUTION"};
  QTemporaryDir temp_;
};

TEST_F(UserSettingsTest, DefaultsThenTheFileThenTheEnvironment) {
  const ExportSettings defaults = ReadExportSettings();
  EXPECT_EQ(defaults.wptSiteLine, std::string(kDefaultWptSiteLine));
  EXPECT_EQ(defaults.mpCopyright, std::string(kDefaultMpCopyright));
  EXPECT_TRUE(
      DesignedMapSettings().tiles.at(0).urlTemplate.startsWith("https://tile.openstreetmap.org/"));

  // The doubled backslash puts a backslash and an n into the file, not a real line break. The
  // unquoted comma must come back as part of the value, and the UTF-8 name as Windows-1251 bytes.
  WriteIni(
      "[export]\nwptSiteLine=\"line one\\nline two\"\nmpCopyright=Пётр,2027\n"
      "[map]\ntileUrl=https://tiles.example.org/{z}/{x}/{y}.png\ntileAttribution=Example\n");
  const ExportSettings fromFile = ReadExportSettings();
  EXPECT_EQ(fromFile.wptSiteLine, "line one line two");  // one line of its file
  EXPECT_EQ(fromFile.mpCopyright, Cp("Пётр,2027"));
  const TTileSource tiles = DesignedMapSettings().tiles.at(0);
  EXPECT_EQ(tiles.urlTemplate, "https://tiles.example.org/{z}/{x}/{y}.png");
  EXPECT_EQ(tiles.attribution, "Example");

  // The file stays in place, so the reads below show that a variable wins over it, even when set
  // after earlier reads.
  qputenv("WAYBOOK_MP_COPYRIGHT", "env,2028");
  qputenv("WAYBOOK_TILE_URL", "file:///tiles/{z}/{x}/{y}.png");
  EXPECT_EQ(ReadExportSettings().mpCopyright, "env,2028");
  EXPECT_EQ(DesignedMapSettings().tiles.at(0).urlTemplate, "file:///tiles/{z}/{x}/{y}.png");
}

}  // namespace
}  // namespace waybook::test
