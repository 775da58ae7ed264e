// The window TfrmMainTYP through its real widgets, and the switch
// rules in the process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "UnMainTYP.h"
#include "file_io.h"
#include "icon_index.h"
#include "test_support.h"
#include "typ_text.h"

namespace {

using glyphsmith::test::ReadFile;

TEST(Window, CaptionSizeAndControls) {
  // No button is pressed in this test, so the folder may be one that does not exist.
  TfrmMainTYP form("/nonexistent/");
  form.show();
  EXPECT_EQ(form.objectName(), "frmMainTYP");
  EXPECT_EQ(form.windowTitle(), "glyphsmith");
  EXPECT_EQ(form.size(), QSize(302, 125));
  EXPECT_EQ(form.font().family(), "MS Sans Serif");
  EXPECT_EQ(form.font().pixelSize(), 11);

  EXPECT_EQ(form.btnCreate->text(), "Create TYP waybook.txt");
  EXPECT_EQ(form.btnCreate->geometry(), QRect(123, 9, 148, 25));
  EXPECT_EQ(form.rg_Icons->title(), " Icon Size");
  EXPECT_EQ(form.rg_Icons->geometry(), QRect(9, 6, 100, 46));
  ASSERT_EQ(form.rg_Icons->Count(), 2);
  EXPECT_EQ(form.rg_Icons->Item(0)->text(), "16x16");
  EXPECT_EQ(form.rg_Icons->Item(1)->text(), "20x20");
  EXPECT_EQ(form.rg_Icons->ItemIndex(), 1);
  EXPECT_EQ(form.btnCreateIndex->text(), "Reindex MarkIcons");
  EXPECT_EQ(form.btnCreateIndex->geometry(), QRect(123, 45, 148, 25));
  EXPECT_EQ(form.cbGarminColors->text(), "Garmin Palette");
  const QRect box = form.cbGarminColors->geometry();
  // Only x, y and height are compared exactly here, with 97 put in place of the real width. The
  // next two checks bound the width instead. QRect::right() is x + width - 1, so at x 9 a width of
  // 114 gives 122, the last value left of btnCreate at 123.
  EXPECT_EQ(QRect(box.x(), box.y(), 97, box.height()), QRect(9, 54, 97, 17));
  EXPECT_GE(box.width(), 97) << "wider only for a wider stand-in font";
  EXPECT_LT(box.right(), form.btnCreate->x());
  for (int i = 0; i < 2; ++i) {
    const QRect item = form.rg_Icons->Item(i)->geometry();
    // A child's geometry() is in its parent's coordinates, as contentsRect() of the group is, so
    // the two can be compared without mapping.
    EXPECT_TRUE(form.rg_Icons->contentsRect().contains(item))
        << "item " << i << " inside the frame";
  }
  EXPECT_FALSE(form.cbGarminColors->isChecked());
  EXPECT_EQ(form.ExeDir(), "/nonexistent/");
}

TEST(Window, ExeDirDefaultsToTheExecutablesFolder) {
  TfrmMainTYP form;
  // applicationDirPath() has no slash at its end. The slash matters because file names are
  // appended to the folder text directly, as in FExeDir + "waybookTYP.TXT".
  EXPECT_EQ(form.ExeDir(), QCoreApplication::applicationDirPath().toStdString() + "/");
}

TEST(Window, TabOrder) {
  TfrmMainTYP form("/nonexistent/");
  form.show();
  QApplication::setActiveWindow(&form);
  // Widgets get keyboard focus only in the active window. Stopping here keeps the key clicks below
  // from going to a null focusWidget().
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.btnCreate->setFocus();
  ASSERT_TRUE(form.btnCreate->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // Tab enters a radio group at its checked button, which is Item(1) because the form starts with
  // ItemIndex 1.
  EXPECT_EQ(QApplication::focusWidget(), form.rg_Icons->Item(1))
      << "the checked item of rg_Icons, not "
      << QApplication::focusWidget()->objectName().toStdString();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);  // within the group
  EXPECT_EQ(QApplication::focusWidget(), form.rg_Icons->Item(0));
  // An arrow key moves the focus and the check mark together, so ItemIndex goes from 1 to 0. The
  // Down key then puts it back to 1.
  EXPECT_EQ(form.rg_Icons->ItemIndex(), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(form.rg_Icons->ItemIndex(), 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // One Tab leaves the whole group and does not stop at the other radio button.
  EXPECT_EQ(QApplication::focusWidget(), form.btnCreateIndex);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form.cbGarminColors);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // The order is a ring: after cbGarminColors the focus returns to btnCreate, where the test
  // began, and Backtab crosses the same joint backwards.
  EXPECT_EQ(QApplication::focusWidget(), form.btnCreate);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), form.cbGarminColors);
}

// GoogleTest makes a new fixture object for each test, so every test below starts with its own
// folder and sees no index or TYP text written by another. Both paths end in a slash, and file
// names are joined to them without a separator.
class WindowCommands : public ::testing::Test {
 protected:
  void SetUp() override { FExeDir = glyphsmith::test::MakeFixture(FDir.Path()); }
  glyphsmith::test::TTempDir FDir;
  std::string FExeDir;
};

TEST_F(WindowCommands, ButtonsWriteIndexAndTypText) {
  TfrmMainTYP form(FExeDir);
  form.show();
  QTest::mouseClick(form.btnCreateIndex, Qt::LeftButton);
  EXPECT_EQ(ReadFile(FDir.Path() + "MarksIcons/Icons.ini"),
            ReadFile(glyphsmith::test::GoldenPath("Icons.ini")));
  // From here on the edited index is the one on disk, for all three builds. The index has to be
  // compared with its golden file before this step overwrites it.
  glyphsmith::test::WriteFile(
      FDir.Path() + "MarksIcons/Icons.ini",
      glyphsmith::test::EditedIconIndex(ReadFile(FDir.Path() + "MarksIcons/Icons.ini")));

  QTest::mouseClick(form.btnCreate, Qt::LeftButton);
  EXPECT_EQ(ReadFile(FExeDir + "waybookTYP.TXT"),
            ReadFile(glyphsmith::test::GoldenPath("waybookTYP_20x20.TXT")));
  // The flag lives outside the form and keeps its value between tests in one process. A build with
  // the box clear must therefore leave it false, whatever ran before.
  EXPECT_FALSE(glyphsmith::UseGarminPalette);

  QTest::mouseClick(form.cbGarminColors, Qt::LeftButton);
  EXPECT_TRUE(form.cbGarminColors->isChecked());
  QTest::mouseClick(form.btnCreate, Qt::LeftButton);
  EXPECT_TRUE(glyphsmith::UseGarminPalette);
  EXPECT_EQ(ReadFile(FExeDir + "waybookTYP.TXT"),
            ReadFile(glyphsmith::test::GoldenPath("waybookTYP_20x20_garmin.TXT")));

  // The palette is switched back before the size changes, so the third build differs from the
  // first in icon size alone.
  QTest::mouseClick(form.cbGarminColors, Qt::LeftButton);
  QTest::mouseClick(form.rg_Icons->Item(0), Qt::LeftButton);
  EXPECT_EQ(form.rg_Icons->ItemIndex(), 0);
  QTest::mouseClick(form.btnCreate, Qt::LeftButton);
  EXPECT_EQ(ReadFile(FExeDir + "waybookTYP.TXT"),
            ReadFile(glyphsmith::test::GoldenPath("waybookTYP_16x16.TXT")));
  // Error boxes are children of the form, which is how the error tests below find them, so a
  // failed click would leave one here.
  EXPECT_EQ(form.findChild<QMessageBox*>(), nullptr);
}

TEST_F(WindowCommands, TwoBuildsInARowGiveIdenticalFiles) {
  TfrmMainTYP form(FExeDir);
  form.btnCreateIndexClick();
  form.btnCreateClick();
  // The second build writes to the same path, so the first result has to be held in memory.
  const std::string first = ReadFile(FExeDir + "waybookTYP.TXT");
  form.btnCreateClick();
  EXPECT_EQ(ReadFile(FExeDir + "waybookTYP.TXT"), first);
  // The file is exactly the form's lines joined with CR LF. As this runs after the second build,
  // it also shows that lines of the first build do not pile up in TypLines().
  EXPECT_EQ(glyphsmith::JoinItemsCrLf(form.TypLines()), first);
}

TEST_F(WindowCommands, ErrorsShowABoxAndTheWindowStaysUsable) {
  TfrmMainTYP form(FExeDir);
  form.show();
  form.btnCreateIndexClick();
  glyphsmith::test::WriteFile(FExeDir + "waybookTYP.TXT", "earlier output");
  // The form starts at 20x20, so the broken bitmap has to be in that folder for the first click to
  // meet it.
  glyphsmith::test::WriteFile(FExeDir + "20x20/arrow.bmp", "not a bitmap");
  QTest::mouseClick(form.btnCreate, Qt::LeftButton);
  // The click has to return while the box is still open, so that the test can inspect and close
  // it. A box run with exec() would hold the test inside mouseClick().
  auto* box = form.findChild<QMessageBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->windowTitle(), "glyphsmith");
  EXPECT_EQ(box->text().toStdString(),
            "Bitmap image is not valid: \"" + FExeDir + "20x20/arrow.bmp\"");
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(ReadFile(FExeDir + "waybookTYP.TXT"), "earlier output")
      << "a failed build saves nothing";
  box->close();
  // Lets the events of the closed box run before the window gets its next click.
  QApplication::processEvents();

  // The window goes on: the 16x16 folder has no broken bitmap.
  QTest::mouseClick(form.rg_Icons->Item(0), Qt::LeftButton);
  QTest::mouseClick(form.btnCreate, Qt::LeftButton);
  EXPECT_NE(ReadFile(FExeDir + "waybookTYP.TXT"), "earlier output");
  QTest::qWait(1);
}

TEST_F(WindowCommands, ReindexErrorShowsABox) {
  // This folder was never made below FDir, so the index file has nowhere to go. Only the start of
  // the message is compared, because the path in it changes with the temporary folder.
  TfrmMainTYP form(FDir.Path() + "elsewhere/deeper/");
  QTest::mouseClick(form.btnCreateIndex, Qt::LeftButton);
  auto* box = form.findChild<QMessageBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().startsWith("Cannot create file \""));
  box->close();
}

TEST_F(WindowCommands, SwitchesThatDoNotActLeaveTheWindowToShow) {
  TfrmMainTYP form(FExeDir);
  // A switch must match as a whole and in its exact case: these fail by a capital X, a slash, a
  // missing dash, capitals, a trailing blank and a second dash. std::nullopt means that no switch
  // ended the run.
  EXPECT_EQ(
      HandleSwitches(form, {"-16X16", "/reindex", "reindex", "-REINDEX", "-20x20 ", "--16x16"}),
      std::nullopt);
  EXPECT_FALSE(glyphsmith::test::Exists(FExeDir + "waybookTYP.TXT"));
  EXPECT_FALSE(glyphsmith::test::Exists(FDir.Path() + "MarksIcons/Icons.ini"));
  EXPECT_EQ(form.rg_Icons->ItemIndex(), 1);
  EXPECT_FALSE(form.cbGarminColors->isChecked());
  // This switch is accepted and ticks the box, yet it does not end the run, so the result is still
  // std::nullopt.
  EXPECT_EQ(HandleSwitches(form, {"-garmincolor"}), std::nullopt);
  EXPECT_TRUE(form.cbGarminColors->isChecked());
  EXPECT_EQ(HandleSwitches(form, {}), std::nullopt);
}

TEST_F(WindowCommands, FirstActingSwitchEndsTheRun) {
  TfrmMainTYP form(FExeDir);
  // The unknown "x" is passed over, -reindex acts and gives exit code 0, and -20x20 is not
  // reached, which is why no TYP text exists afterwards.
  EXPECT_EQ(HandleSwitches(form, {"x", "-reindex", "-20x20"}), 0);
  EXPECT_TRUE(glyphsmith::test::Exists(FDir.Path() + "MarksIcons/Icons.ini"));
  EXPECT_FALSE(glyphsmith::test::Exists(FExeDir + "waybookTYP.TXT"));
  // A palette switch counts when it stands before the size switch that builds. The values checked
  // below show that both switches set the form's widgets.
  EXPECT_EQ(HandleSwitches(form, {"-garmincolor", "-16x16"}), 0);
  EXPECT_EQ(form.rg_Icons->ItemIndex(), 0);
  EXPECT_TRUE(form.cbGarminColors->isChecked());
  EXPECT_TRUE(glyphsmith::UseGarminPalette);
}

}  // namespace
