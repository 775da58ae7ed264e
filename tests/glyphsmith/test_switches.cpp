// The switches through the real executable, copied into the fixture's app/
// folder so that FExeDir is that folder. The processes run without a display.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>

#include "bmp_samples.h"
#include "file_io.h"
#include "icon_index.h"
#include "test_support.h"
#include "typ_text.h"

namespace {

using glyphsmith::test::Exists;
using glyphsmith::test::ReadFile;

// What one run of the program left behind. The defaults fit a run that has not ended by itself:
// Run leaves finished false after a timeout and sets exitCode to -1 when the process did not exit
// normally, so a check for exit code 0 or 1 fails for a killed or crashed process.
struct TRun {
  bool finished = false;
  int exitCode = -1;
  std::string out;
  std::string err;
};

class Switches : public ::testing::Test {
 protected:
  void SetUp() override {
    // MakeFixture has to come first, because it creates the app/ folder that the executable is
    // copied into. GoogleTest builds a new fixture object for each test, so no test sees files of
    // another.
    FExeDir = glyphsmith::test::MakeFixture(FDir.Path());
    FExe = FExeDir + "glyphsmith";
    std::filesystem::copy_file(GLYPHSMITH_EXE, FExe);
  }

  // Runs the copied program without DISPLAY, WAYLAND_DISPLAY and
  // QT_QPA_PLATFORM (with `offscreen`, on Qt's offscreen platform, where the
  // window can open). A run that has not ended after `waitMs` is ended.
  TRun Run(const QStringList& args, int waitMs = 30000, bool offscreen = false) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    // The insert follows the removals; the other way round, the platform just set would be taken
    // out again.
    if (offscreen) env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(FDir.Path()));
    process.start(QString::fromStdString(FExe), args);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used
    // in a function that returns a TRun.
    EXPECT_TRUE(process.waitForStarted());
    TRun run;
    run.finished = process.waitForFinished(waitMs);
    if (!run.finished) {
      // The second wait lets the killed process really end, so that its exit status can be read
      // and the QProcess object is not destroyed while the process runs.
      process.kill();
      process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
  }

  // Builds the text in the test's own process from the files now in the fixture, so it must be
  // called after IndexAndEdit. sizeIndex 0 is 16x16 and 1 is 20x20. The list and the draw order
  // are needed by the call only and are dropped.
  std::string ExpectedTyp(int sizeIndex, bool palette) {
    glyphsmith::TColorList list;
    std::string drawOrder;
    return glyphsmith::JoinItemsCrLf(
        glyphsmith::BuildTypText(FExeDir, sizeIndex, palette, list, drawOrder));
  }

  // Prepares the index through the library and not through "-reindex", so that tests of the size
  // switches do not depend on that switch. The order matters: the edit works on the text that
  // ReindexIcons has just written.
  void IndexAndEdit() {
    glyphsmith::ReindexIcons(FExeDir);
    glyphsmith::test::WriteFile(IniPath(), glyphsmith::test::EditedIconIndex(ReadFile(IniPath())));
  }

  std::string IniPath() const { return FDir.Path() + "MarksIcons/Icons.ini"; }
  std::string TypPath() const { return FExeDir + "waybookTYP.TXT"; }

  glyphsmith::test::TTempDir FDir;
  // The folder with the bitmaps, ending with "/". It stays root/app/ in DirSwitch too, where the
  // executable that runs lies elsewhere.
  std::string FExeDir;
  std::string FExe;  // the program run
};

TEST_F(Switches, ReindexWritesTheIndexAndExitsWith0) {
  const TRun run = Run({"-reindex"});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(IniPath()), ReadFile(glyphsmith::test::GoldenPath("Icons.ini")));
  EXPECT_FALSE(Exists(TypPath()));
}

TEST_F(Switches, ReindexBeforeASizeSwitchOnlyRewritesTheIndex) {
  const TRun run = Run({"-reindex", "-20x20"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The index is there and the TYP file is not, so the run ended with -reindex and the size switch
  // behind it was not carried out.
  EXPECT_TRUE(Exists(IniPath()));
  EXPECT_FALSE(Exists(TypPath()));
}

TEST_F(Switches, Size20x20WritesTheGoldenText) {
  IndexAndEdit();
  const TRun run = Run({"-20x20"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // This is the golden file that TypGoldenTest compares with the library's result, so the
  // executable and the library must agree byte for byte.
  EXPECT_EQ(ReadFile(TypPath()), ReadFile(glyphsmith::test::GoldenPath("waybookTYP_20x20.TXT")));
  EXPECT_EQ(run.out, "");
}

TEST_F(Switches, GarminColorBeforeASizeSwitchReduces) {
  IndexAndEdit();
  const TRun run = Run({"-garmincolor", "-16x16"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(TypPath()), ExpectedTyp(0, true));
  // Guards the check above: if the palette changed nothing in this fixture, equal texts would not
  // show that the switch had worked.
  EXPECT_NE(ExpectedTyp(0, true), ExpectedTyp(0, false));
}

TEST_F(Switches, GarminColorAfterASizeSwitchIsTooLate) {
  IndexAndEdit();
  const TRun run = Run({"-16x16", "-garmincolor"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The expected file is the one without the palette. A size switch builds at once with the
  // settings read so far, so a later -garmincolor has no effect.
  EXPECT_EQ(ReadFile(TypPath()), ReadFile(glyphsmith::test::GoldenPath("waybookTYP_16x16.TXT")));
}

TEST_F(Switches, OtherParametersArePassedOver) {
  IndexAndEdit();
  // Only two of these act. "extra" is no folder, "-16X16" has a capital X and "/reindex" a slash;
  // had "-16X16" been accepted, the run would have given the 16x16 text without the palette
  // instead of the 20x20 text with it.
  const TRun run = Run({"extra", "-16X16", "-garmincolor", "/reindex", "-20x20"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(TypPath()),
            ReadFile(glyphsmith::test::GoldenPath("waybookTYP_20x20_garmin.TXT")));
}

TEST_F(Switches, FailedReindexReportsAndExitsWith1) {
  std::filesystem::remove_all(FDir.Path() + "MarksIcons");
  const TRun run = Run({"-reindex"});
  ASSERT_TRUE(run.finished) << "a failed batch run must not wait for a person";
  EXPECT_EQ(run.exitCode, 1);
  // The path is expected with its "../" unresolved, just as it is put together from the
  // executable's folder. A search is used, so other lines on standard error do no harm.
  EXPECT_NE(run.err.find("Application Error: Cannot create file \"" + FExeDir +
                         "../MarksIcons/Icons.ini\". No such file or directory\n"),
            std::string::npos)
      << run.err;
}

TEST_F(Switches, FailedBuildKeepsTheEarlierOutput) {
  IndexAndEdit();
  glyphsmith::test::WriteFile(TypPath(), "earlier");
  glyphsmith::test::WriteFile(FExeDir + "20x20/magenta.bmp", "BM broken");
  const TRun run = Run({"-20x20"});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Application Error: Bitmap image is not valid: \"" + FExeDir +
                         "20x20/magenta.bmp\"\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFile(TypPath()), "earlier");
  // The names come sorted, so the whole list can be compared. A temporary file left by the failed
  // build would show up as an extra name.
  const std::vector<std::string> names = glyphsmith::test::FolderNames(FExeDir);
  EXPECT_EQ(names, (std::vector<std::string>{"16x16", "20x20", "glyphsmith", "waybookTYP.TXT"}));
}

TEST_F(Switches, TheSameLayoutBuiltTwiceGivesTheSameBytes) {
  IndexAndEdit();
  for (const QStringList& args : {QStringList{"-20x20"}, QStringList{"-garmincolor", "-16x16"}}) {
    std::string texts[2];
    for (std::string& text : texts) {
      // Without this, a second run that wrote nothing would pass by leaving the first run's file
      // in place.
      std::filesystem::remove(TypPath());
      const TRun run = Run(args);
      EXPECT_EQ(run.exitCode, 0) << run.err;
      text = ReadFile(TypPath());
    }
    EXPECT_EQ(texts[0], texts[1]) << args.join(' ').toStdString();
  }
}

TEST_F(Switches, DamagedBitmapsStopTheBuildAndKeepTheEarlierOutput) {
  IndexAndEdit();
  const std::string bitmap = FExeDir + "20x20/magenta.bmp";
  const std::string good = ReadFile(bitmap);
  std::string offsetBeyondEnd = good;
  // The offset is stored with its lowest byte first, so a 1 in the third byte adds 0x010000. An
  // offset of 54, for example, becomes 65590.
  offsetBeyondEnd[glyphsmith::test::kBmpDataOffsetAt + 2] = 0x01;  // 64 KiB further
  std::string rleOverrun;
  for (const auto& sample : glyphsmith::test::BmpSamples()) {
    if (sample.name == "rle8.bmp") rleOverrun = sample.bytes;
  }
  // The pixel data start with a pair of run length and colour index, so the byte at the data
  // offset is the length of the first run.
  rleOverrun[glyphsmith::test::BmpDataOffset(rleOverrun)] = 6;  // a run of 6 in a row of 5
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"the last byte cut off", good.substr(0, good.size() - 1)},
      {"cut to half", good.substr(0, good.size() / 2)},
      {"pixel data offset beyond the end", offsetBeyondEnd},
      {"an RLE8 run that overruns its row", rleOverrun},
  };
  for (const auto& c : cases) {
    // Both files are written anew in each round, so neither the damage nor the output of one case
    // can reach the next.
    glyphsmith::test::WriteFile(bitmap, c.bytes);
    glyphsmith::test::WriteFile(TypPath(), "earlier");
    const TRun run = Run({"-20x20"});
    ASSERT_TRUE(run.finished) << c.what;
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_NE(run.err.find("Application Error: Bitmap image is not valid: \"" + bitmap + "\"\n"),
              std::string::npos)
        << c.what << ": " << run.err;
    EXPECT_EQ(ReadFile(TypPath()), "earlier") << c.what;
  }
}

TEST_F(Switches, EntriesThatAreNotRegularFilesAreRefusedWithoutWaiting) {
  IndexAndEdit();
  const std::string bitmap = FExeDir + "20x20/magenta.bmp";
  const std::string zeroLink = FExeDir + "20x20/zero.bmp";
  // Reading /dev/zero never comes to an end, and opening a FIFO for reading waits for a writer.
  // The program therefore has to look at the kind of file, through the link, before it reads.
  std::filesystem::create_symlink("/dev/zero", zeroLink);
  const std::string bitmapBytes = ReadFile(bitmap);
  const std::string iniBytes = ReadFile(IniPath());
  const struct {
    const char* what;
    std::string path;  // replaced by a FIFO unless it is the link
  } cases[] = {
      {"a FIFO as a bitmap", bitmap},
      {"a FIFO as the icon index", glyphsmith::IconIndexPath(FExeDir)},
      {"a link to /dev/zero as a bitmap", zeroLink},
  };
  for (const auto& c : cases) {
    if (c.path != zeroLink) {
      // mkfifo fails when the name is already taken, so the regular file must go first.
      std::filesystem::remove(c.path);
      ASSERT_EQ(::mkfifo(c.path.c_str(), 0600), 0) << c.what;
    } else {
      // The added section makes the build look for zero.bmp. In the earlier cases the link lies in
      // the folder too, but the error must name the FIFO.
      glyphsmith::test::WriteFile(IniPath(), iniBytes + "[zero.png]\r\ntype=11599\r\n");
    }
    glyphsmith::test::WriteFile(TypPath(), "earlier");
    const TRun run = Run({"-20x20"}, 20000);
    ASSERT_TRUE(run.finished) << c.what << ": the run waited";
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_NE(run.err.find("Application Error: Cannot read file \"" + c.path +
                           "\". It is not a regular file\n"),
              std::string::npos)
        << c.what << ": " << run.err;
    EXPECT_EQ(ReadFile(TypPath()), "earlier") << c.what;
    // The FIFO is removed before the file is written back, since opening a FIFO for writing would
    // wait for a reader and hang the test itself. Both files are restored after every case,
    // whichever was replaced.
    std::filesystem::remove(bitmap);
    glyphsmith::test::WriteFile(bitmap, bitmapBytes);
    std::filesystem::remove(IniPath());
    glyphsmith::test::WriteFile(IniPath(), iniBytes);
  }
}

// Without an acting switch the window opens and waits: the process is still
// running after a while and has written nothing.
TEST_F(Switches, WithoutActingSwitchTheWindowOpens) {
  for (const QStringList& args :
       {QStringList{}, QStringList{"-16X16"}, QStringList{"/reindex", "-garmincolor"}}) {
    // Here the timeout is the expected result: Run waits 1.5 seconds, kills the process and
    // returns finished as false. A window that failed to open and ended the program within that
    // time would be seen as finished.
    const TRun run = Run(args, 1500, true);
    EXPECT_FALSE(run.finished) << args.join(' ').toStdString() << ": " << run.err;
  }
  EXPECT_FALSE(Exists(TypPath()));
  EXPECT_FALSE(Exists(IniPath()));
}

// The program installed away from the bitmaps and the icon folder (in
// root/usr/bin, as in /usr/bin): "-dir DIR", or a folder as the first
// argument, gives the folder in place of its own. The working folder is the
// fixture's root, so that "app" is a relative DIR.
class DirSwitch : public Switches {
 protected:
  void SetUp() override {
    // The base builds the fixture and its copy in app/. FExe then points to a second copy, which
    // Run starts, while FExeDir, IniPath and TypPath keep naming the files in and beside app/.
    // From usr/bin, "../MarksIcons" is root/usr/MarksIcons, which does not exist.
    Switches::SetUp();
    glyphsmith::test::MakeDirs(FDir.Path() + "usr/bin");
    FExe = FDir.Path() + "usr/bin/glyphsmith";
    std::filesystem::copy_file(GLYPHSMITH_EXE, FExe);
  }
};

TEST_F(DirSwitch, TheFolderGivenTakesThePlaceOfTheProgramsOwn) {
  enum class Typ { none, golden20x20, garmin16x16 };
  const std::string missing = FDir.Path() + "missing";
  // The case "-reindex", "-dir" expects an error and no index, so a missing folder name must be
  // noticed before -reindex acts, although it stands later. Likewise a -dir behind -reindex still
  // decides where the index goes.
  const struct {
    const char* what;
    QStringList args;  // "@" stands for the fixture's root
    bool indexed;      // Icons.ini reindexed and edited before the run
    int exitCode;
    std::string err;  // a line of standard error
    bool iniGolden;   // Icons.ini is the reindexed golden file afterwards
    Typ typ;          // waybookTYP.TXT afterwards
  } cases[] = {
      {"-dir, then -reindex", {"-dir", "@app", "-reindex"}, false, 0, "", true, Typ::none},
      {"-reindex, then a relative -dir",
       {"-reindex", "-dir", "app"},
       false,
       0,
       "",
       true,
       Typ::none},
      {"-dir, then -20x20", {"-dir", "@app/", "-20x20"}, true, 0, "", false, Typ::golden20x20},
      {"-garmincolor, -dir, -16x16",
       {"-garmincolor", "-dir", "app", "-16x16"},
       true,
       0,
       "",
       false,
       Typ::garmin16x16},
      {"a folder first, then -20x20", {"@app", "-20x20"}, true, 0, "", false, Typ::golden20x20},
      {"-dir a missing folder",
       {"-dir", "@missing", "-20x20"},
       true,
       1,
       "glyphsmith: the folder '" + missing + "' does not exist or is not a folder\n",
       false,
       Typ::none},
      {"-dir without a folder",
       {"-reindex", "-dir"},
       false,
       1,
       "glyphsmith: -dir needs a folder\n",
       false,
       Typ::none},
      {"a missing folder first is passed over",
       {"@missing", "-reindex"},
       false,
       1,
       "Application Error: Cannot create file \"" + FDir.Path() +
           "usr/bin/../MarksIcons/Icons.ini\". No such file or directory\n",
       false,
       Typ::none},
      {"without a folder: ../MarksIcons of usr/bin",
       {"-reindex"},
       false,
       1,
       "Application Error: Cannot create file \"" + FDir.Path() +
           "usr/bin/../MarksIcons/Icons.ini\". No such file or directory\n",
       false,
       Typ::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one fixture, so what an earlier case wrote is removed first. Removing a file
    // that is not there is no error.
    std::filesystem::remove(IniPath());
    std::filesystem::remove(TypPath());
    if (c.indexed) IndexAndEdit();
    // Stays empty for Typ::none, which the comparison below takes as "no file".
    std::string typ;
    if (c.typ == Typ::golden20x20) {
      typ = ReadFile(glyphsmith::test::GoldenPath("waybookTYP_20x20.TXT"));
    } else if (c.typ == Typ::garmin16x16) {
      typ = ExpectedTyp(0, true);
    }
    QStringList args;
    for (const QString& arg : c.args) {
      // The root ends with "/", so "@app" becomes root/app and "@app/" becomes root/app/. Both
      // spellings must work as a folder.
      args << (arg.startsWith('@') ? QString::fromStdString(FDir.Path()) + arg.mid(1) : arg);
    }
    const TRun run = Run(args);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // An empty err is found at position 0 in any text, so cases without an expected line pass
    // here.
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    if (c.iniGolden) {
      EXPECT_EQ(ReadFile(IniPath()), ReadFile(glyphsmith::test::GoldenPath("Icons.ini")));
    }
    if (!c.indexed && !c.iniGolden) {
      EXPECT_FALSE(Exists(IniPath()));
    }
    EXPECT_EQ(Exists(TypPath()) ? ReadFile(TypPath()) : "", typ);
    // Nothing may be written beside the executable, neither output nor a temporary file.
    EXPECT_EQ(glyphsmith::test::FolderNames(FDir.Path() + "usr/bin"),
              std::vector<std::string>{"glyphsmith"});
  }
}

// A folder as the first argument, or "-dir DIR" without a switch that acts,
// opens the window: the process is still running after a while.
TEST_F(DirSwitch, AFolderWithoutAnActingSwitchOpensTheWindow) {
  const QString app = QString::fromStdString(FExeDir);
  for (const QStringList& args : {QStringList{app}, QStringList{"-dir", app, "-garmincolor"}}) {
    const TRun run = Run(args, 1500, true);
    EXPECT_FALSE(run.finished) << args.join(' ').toStdString() << ": " << run.err;
  }
  // Checked after both runs: naming a folder selects where to work but starts no work there.
  EXPECT_FALSE(Exists(TypPath()));
  EXPECT_FALSE(Exists(IniPath()));
}

}  // namespace
