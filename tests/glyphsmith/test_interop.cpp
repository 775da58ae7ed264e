// Interoperability: mkgmap's TYP compiler reads the TYP text that glyphsmith
// writes. It exits 0 even on syntax errors, so the test asserts that the binary
// file exists and that no line of its output starts with "Error" or "Warning";
// a broken text shows that the check sees errors. Skipped when java or
// mkgmap.jar is missing.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <sstream>

#include "file_io.h"
#include "icon_index.h"
#include "test_support.h"
#include "typ_text.h"

namespace {

constexpr const char* kMkgmapJar = "/usr/share/mkgmap/mkgmap.jar";

struct TCompile {
  bool typWritten = false;
  std::vector<std::string> problems;  // lines starting with "Error" or "Warning"
  std::string output;
};

TCompile CompileTyp(const std::string& source, const std::string& typ) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral("java"),
                {QStringLiteral("-cp"), QString::fromLatin1(kMkgmapJar),
                 QStringLiteral("uk.me.parabola.mkgmap.main.TypCompiler"),
                 QString::fromStdString(source), QString::fromStdString(typ)});
  EXPECT_TRUE(process.waitForStarted());
  EXPECT_TRUE(process.waitForFinished(120000));
  TCompile result;
  result.output = process.readAll().toStdString();
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Error", 0) == 0 || line.rfind("Warning", 0) == 0)
      result.problems.push_back(line);
  }
  result.typWritten = std::filesystem::exists(typ) && std::filesystem::file_size(typ) > 0;
  return result;
}

class TypCompiler : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("java")).isEmpty() ||
        !std::filesystem::exists(kMkgmapJar)) {
      GTEST_SKIP() << "java or " << kMkgmapJar << " not found: the TYP compiler check is skipped";
    }
    FExeDir = glyphsmith::test::MakeFixture(FDir.Path());
    glyphsmith::ReindexIcons(FExeDir);
    const std::string ini = FDir.Path() + "MarksIcons/Icons.ini";
    glyphsmith::test::WriteFile(ini,
                                glyphsmith::test::EditedIconIndex(glyphsmith::test::ReadFile(ini)));
  }
  glyphsmith::test::TTempDir FDir;
  std::string FExeDir;
};

TEST_F(TypCompiler, CompilesEveryBuildOfTheFixture) {
  for (const int sizeIndex : {0, 1}) {
    for (const bool palette : {false, true}) {
      glyphsmith::TColorList list;
      std::string drawOrder;
      const std::string text = glyphsmith::JoinItemsCrLf(
          glyphsmith::BuildTypText(FExeDir, sizeIndex, palette, list, drawOrder));
      const std::string name =
          std::string(glyphsmith::IconSizeDirs[static_cast<size_t>(sizeIndex)]) +
          (palette ? "_garmin" : "");
      const std::string source = FDir.Path() + name + ".txt";
      glyphsmith::test::WriteFile(source, text);
      const TCompile result = CompileTyp(source, FDir.Path() + name + ".typ");
      EXPECT_TRUE(result.typWritten) << name << "\n" << result.output;
      EXPECT_EQ(result.problems, std::vector<std::string>{}) << name << "\n" << result.output;
    }
  }
}

TEST_F(TypCompiler, ManyColoursAndTheOpenPointsCompile) {
  // An icon of more than 256 colours (drawn reduced) and the transparent colour
  // clash; both with one build of 20x20 icons.
  std::vector<std::uint32_t> many;
  for (std::uint32_t i = 0; i < 400; ++i) many.push_back(0x100000 + i * 0x101);
  glyphsmith::test::WriteBmp(FExeDir + "20x20/one.bmp", 20, 20, many);
  for (const bool palette : {false, true}) {
    glyphsmith::TColorList list;
    std::string drawOrder;
    const std::string source = FDir.Path() + (palette ? "many_garmin.txt" : "many.txt");
    glyphsmith::test::WriteFile(source, glyphsmith::JoinItemsCrLf(glyphsmith::BuildTypText(
                                            FExeDir, 1, palette, list, drawOrder)));
    const TCompile result = CompileTyp(source, source + ".typ");
    EXPECT_TRUE(result.typWritten) << result.output;
    EXPECT_EQ(result.problems, std::vector<std::string>{}) << result.output;
  }
}

TEST_F(TypCompiler, TheCheckSeesAnUndefinedPixelCode) {
  glyphsmith::TColorList list;
  std::string drawOrder;
  std::string text =
      glyphsmith::JoinItemsCrLf(glyphsmith::BuildTypText(FExeDir, 1, false, list, drawOrder));
  const size_t row = text.find("\" ##\"");  // the arrow's first row
  ASSERT_NE(row, std::string::npos);
  text.replace(row, 5, "\" #Z\"");
  const std::string source = FDir.Path() + "broken.txt";
  glyphsmith::test::WriteFile(source, text);
  const TCompile result = CompileTyp(source, FDir.Path() + "broken.typ");
  EXPECT_NE(result.problems, std::vector<std::string>{}) << result.output;
}

}  // namespace
