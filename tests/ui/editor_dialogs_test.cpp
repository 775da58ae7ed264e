// The platform's boxes and dialogs behind EditorDialogs, answered by the
// test while they are open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "ui/dialogs/editor_dialogs.h"
#include "ui_test_support.h"

namespace waybook::test {
namespace {

// Opens the real boxes of QtEditorDialogs and answers them from inside. Such a call returns once
// its dialog is closed, so a test first sets up a ModalAnswer, whose callback gets the open
// dialog, checks it and closes it, and then makes the call and compares its result. Answered() has
// to be checked after the call, because expectations in a callback that did not run would fail
// nobody. The filter conversion at the end needs no dialog and is tested directly.
TEST(EditorDialogs, TheCloseQuestionOffersYesNoAndCancel) {
  const struct {
    QMessageBox::StandardButton button;
    TCloseAnswer answer;
  } cases[] = {{QMessageBox::Yes, TCloseAnswer::caYes},
               {QMessageBox::No, TCloseAnswer::caNo},
               {QMessageBox::Cancel, TCloseAnswer::caCancel}};
  for (const auto& c : cases) {
    QtEditorDialogs dialogs;
    ModalAnswer answer([&](QWidget& dialog) {
      auto& box = dynamic_cast<QMessageBox&>(dialog);
      EXPECT_EQ(box.windowTitle(), "Have changes...");
      EXPECT_EQ(box.text(), "Save Changes?");
      EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
      EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.button(c.button)->click();
    });
    EXPECT_EQ(dialogs.AskSaveChanges(nullptr), c.answer);
    EXPECT_TRUE(answer.Answered());
  }
}

// Runs twice, once through the button and once through Escape, which has to count as a refusal.
TEST(EditorDialogs, TablesThatCannotBeMergedAreOverwrittenOnlyByTheOverwriteButton) {
  for (const bool overwrite : {true, false}) {
    QtEditorDialogs dialogs;
    ModalAnswer answer([&](QWidget& dialog) {
      auto& box = dynamic_cast<QMessageBox&>(dialog);
      EXPECT_TRUE(box.text().startsWith("The tables changed"));
      // The buttons are looked up by their words, as "Overwrite" is not one of Qt's standard
      // buttons.
      QList<QPushButton*> buttons = box.findChildren<QPushButton*>();
      const auto named = [&](const QString& text) {
        for (QPushButton* b : buttons) {
          // A label may carry an access key, so "&Overwrite" has to match "Overwrite". text()
          // returns a copy, and the button keeps its sign.
          if (b->text().remove('&') == text) return b;
        }
        // The cast gives both returns of the lambda the same type, which its deduced return type
        // requires.
        return static_cast<QPushButton*>(nullptr);
      };
      ASSERT_NE(named("Overwrite"), nullptr);
      ASSERT_NE(named("Cancel"), nullptr);
      if (overwrite) {
        QTest::mouseClick(named("Overwrite"), Qt::LeftButton);
      } else {
        QTest::keyClick(&box, Qt::Key_Escape);
      }
    });
    EXPECT_EQ(dialogs.AskOverwrite(nullptr, "The tables changed on disk"), overwrite);
    EXPECT_TRUE(answer.Answered());
  }
}

TEST(EditorDialogs, BoxesCarryTheApplicationTitle) {
  QtEditorDialogs dialogs;
  {
    ModalAnswer answer([](QWidget& dialog) {
      auto& box = dynamic_cast<QMessageBox&>(dialog);
      EXPECT_EQ(box.windowTitle(), "Tarn.Globe Marks Editor");
      EXPECT_EQ(box.text(), "marks.sml: No such file or directory");
      EXPECT_EQ(box.icon(), QMessageBox::Critical);
      box.button(QMessageBox::Ok)->click();
    });
    dialogs.ShowError(nullptr, "marks.sml: No such file or directory");
    EXPECT_TRUE(answer.Answered());
  }
  {
    // The first answer ended with its block, so this one alone is waiting when the next box opens.
    ModalAnswer answer([](QWidget& dialog) {
      auto& box = dynamic_cast<QMessageBox&>(dialog);
      EXPECT_EQ(box.windowTitle(), "Tarn.Globe Marks Editor");
      EXPECT_EQ(box.text(), "Exported 12 objects");
      // Empty details must leave the second text of the box empty too.
      EXPECT_EQ(box.informativeText(), "");
      EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
      EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
      box.button(QMessageBox::Ok)->click();
    });
    dialogs.ShowMessage(nullptr, "Exported 12 objects", QString());
    EXPECT_TRUE(answer.Answered());
  }
}

// A message naming a category or a file shows its markup as it is written:
// nothing drawn from it (a picture, a link that opens a file).
TEST(EditorDialogs, BoxesShowNamesAsTextNeverAsMarkup) {
  // Holds tags that Qt would take for rich text if left to guess the format, and a bare "&" and
  // Cyrillic letters, which must come through unchanged.
  const QString name = QString::fromUtf8(
      "<img src=\"file:///usr/share/pixmaps/debian-logo.png\"><a "
      "href=\"file:///tmp/x.desktop\">Click</a> & <b>Броды</b>");
  QtEditorDialogs dialogs;
  const auto textOnly = [&](QWidget& dialog) {
    auto& box = dynamic_cast<QMessageBox&>(dialog);
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    int shown = 0;
    // A box spreads its text over several labels. Those that contain the whole name, letter for
    // letter, have to be plain text.
    for (const QLabel* label : box.findChildren<QLabel*>()) {
      if (!label->text().contains(name)) continue;
      ++shown;
      EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    // Without this the loop would pass even if the name had been altered and no label matched.
    EXPECT_GE(shown, 1);
  };
  // The name stands at the start, in the middle or at the end of the text, and ShowMessage also
  // gets it as the details, which appear in a label of their own.
  const std::function<void()> shows[] = {
      [&] { dialogs.ShowError(nullptr, name); },
      [&] { dialogs.ShowMessage(nullptr, QStringLiteral("Imported into ") + name, name); },
      [&] { dialogs.AskConfirmation(nullptr, QStringLiteral("Delete ") + name + "?"); },
      [&] { dialogs.AskOverwrite(nullptr, name + QStringLiteral(" was changed on disk")); },
  };
  for (const auto& show : shows) {
    ModalAnswer answer([&](QWidget& dialog) {
      textOnly(dialog);
      // The boxes have different buttons, so they are closed by reject, which works for all four.
      dynamic_cast<QMessageBox&>(dialog).reject();
    });
    show();
    EXPECT_TRUE(answer.Answered());
  }
}

TEST(EditorDialogs, TheFolderChooserIsTitledAndCancelGivesNothing) {
  QtEditorDialogs dialogs;
  ModalAnswer answer([](QWidget& dialog) {
    auto& chooser = dynamic_cast<QFileDialog&>(dialog);
    EXPECT_EQ(chooser.windowTitle(), "Select Main Directory");
    EXPECT_EQ(chooser.fileMode(), QFileDialog::Directory);
    chooser.reject();
  });
  // QString compares a null and an empty string as equal, so either would do as the answer to a
  // cancelled choice.
  EXPECT_EQ(dialogs.ChooseDirectory(nullptr), QString());
  EXPECT_TRUE(answer.Answered());
}

TEST(EditorDialogs, TheSaveDialogProposesThePresetAndReplacesWithoutAsking) {
  QTemporaryDir dir;
  // The file has to exist, or there would be nothing to replace and no question to leave out.
  const QString existing = dir.filePath("waybook.kml");
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QtEditorDialogs dialogs;
  ModalAnswer answer([&](QWidget& dialog) {
    auto& save = dynamic_cast<QFileDialog&>(dialog);
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    // The preset says ".kml"; the dialog holds the suffix without its dot.
    EXPECT_EQ(save.defaultSuffix(), "kml");
    EXPECT_EQ(save.nameFilters(),
              QStringList({"Track Files ( *.kml) (*.kml)", "All Files (*.* ) (*)"}));
    // If the dialog asked about replacing, accepting below would open a second box that this test
    // does not answer.
    EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite));
    save.setDirectory(dir.path());
    save.selectFile(existing);
    // accept is protected in QFileDialog but public in QDialog. It is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog&>(save).accept();  // as the Save button does
  });
  const TSaveDialogPreset preset{".kml", "waybook.kml",
                                 "Track Files ( *.kml)|*.kml|All Files (*.* )|*.*"};
  EXPECT_EQ(dialogs.AskSaveFileName(nullptr, preset), existing);
  EXPECT_TRUE(answer.Answered());
}

// "Import" asks for several marks files in Qt's own file dialog, with the
// target (the current category, chosen when it opens, or a new category for
// each file) and the check box "Skip marks that are already there" below,
// on when it opens and off limits for new categories; files typed, the
// target and the box clicked come back as the person left them.
TEST(EditorDialogs, TheImportDialogTakesSeveralFilesTheTargetAndTheSkipCheckBox) {
  QTemporaryDir dir;
  // The dialog accepts existing files alone, so the names typed later must be there.
  for (const char* name : {"a.gpx", "b.kml"}) {
    QFile file(dir.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QStringList both{dir.filePath("a.gpx"), dir.filePath("b.kml")};
  // The box starts on, so one click gives false and two give true again. In the cancelled case a
  // click is made as well, but just the empty file list is compared. The last case expects skip to
  // stay true, although the box is disabled.
  const struct {
    const char* what;
    int boxClicks;
    bool cancel;
    QStringList files;
    bool skip;
    bool newCategories = false;
  } cases[] = {
      {"files taken as offered", 0, false, both, true},
      {"the box clicked off", 1, false, both, false},
      {"the box clicked off and on again", 2, false, both, true},
      {"cancelled", 1, true, {}, false},
      {"into new categories", 0, false, both, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QtEditorDialogs dialogs;
    ModalAnswer answer([&](QWidget& dialog) {
      auto& open = dynamic_cast<QFileDialog&>(dialog);
      EXPECT_EQ(open.windowTitle(), "Import");
      EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFiles);
      // The added widgets and the lookups below need Qt's own dialog; one drawn by the desktop
      // would have no such children.
      EXPECT_TRUE(open.testOption(QFileDialog::DontUseNativeDialog));
      EXPECT_EQ(open.nameFilters(),
                QStringList({"Marks files (*.kml *.kmz *.gpx *.wpt)", "All Files (*)"}));
      auto* box = open.findChild<QCheckBox*>("skipMarksAlreadyThere");
      // This name and "fileTypeCombo" are the ones Qt gives the widgets inside its file dialog;
      // the other three belong to the editor's additions.
      auto* name = open.findChild<QLineEdit*>("fileNameEdit");
      auto* types = open.findChild<QComboBox*>("fileTypeCombo");
      auto* current = open.findChild<QRadioButton*>("importIntoCurrentCategory");
      auto* newEach = open.findChild<QRadioButton*>("importIntoNewCategories");
      // The dialog is closed before giving up, or AskImport would go on waiting.
      if (!box || !name || !types || !current || !newEach) {
        ADD_FAILURE() << "the check box, a target, the name box or the type box is missing";
        open.reject();
        return;
      }
      EXPECT_EQ(current->text(), "Into the &current category");
      EXPECT_EQ(newEach->text(), "Into a &new category named after each file");
      EXPECT_TRUE(current->isChecked());
      EXPECT_TRUE(newEach->isVisible());
      // Both points are turned into coordinates of the dialog, as the widgets may have different
      // parents. The top of the button must lie at or under the bottom edge of the type box.
      EXPECT_GE(newEach->mapTo(&open, QPoint(0, 0)).y(),
                types->mapTo(&open, QPoint(0, types->height())).y());
      if (c.newCategories) {
        // Aims near the left edge, at the round mark. A radio button stretched by its layout
        // reacts to its mark and text, so its middle could be empty space.
        QTest::mouseClick(newEach, Qt::LeftButton, {}, QPoint(6, newEach->height() / 2));
        EXPECT_TRUE(newEach->isChecked());
        EXPECT_FALSE(current->isChecked());
        EXPECT_FALSE(box->isEnabled()) << "a new category holds no marks to skip";
        // Keeps a picture for people to look at, one per platform; the result of saving is not
        // checked.
        open.grab().save(QStringLiteral(WAYBOOK_ARTIFACT_DIR "/import_dialog_%1.png")
                             .arg(QGuiApplication::platformName()));
      }
      EXPECT_EQ(box->text(), "Skip marks that are already there");
      EXPECT_TRUE(box->isVisible());
      // Holds for new categories too: the box is disabled there but stays checked.
      EXPECT_TRUE(box->isChecked());
      EXPECT_GE(box->mapTo(&open, QPoint(0, 0)).y(),
                types->mapTo(&open, QPoint(0, types->height())).y());
      // A click on the box's square, where a person clicks.
      QStyleOptionButton option;
      option.initFrom(box);
      const QPoint square =
          box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
      for (int i = 0; i < c.boxClicks; ++i) QTest::mouseClick(box, Qt::LeftButton, {}, square);
      // The dialog active and its name box in focus, as when it opens on a
      // desktop; the folder chosen as the folder view would.
      open.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&open));
      // The names typed below have no path and are looked up in this folder.
      open.setDirectory(dir.path());
      QTest::mouseClick(name, Qt::LeftButton);
      if (c.cancel) {
        // Pressed in the name box, Escape has to close the whole dialog.
        QTest::keyClick(name, Qt::Key_Escape);
        return;
      }
      // Several files are typed as quoted names with a blank between them, the form Qt's dialog
      // itself uses.
      QTest::keyClicks(name, "\"a.gpx\" \"b.kml\"");
      QTest::keyClick(name, Qt::Key_Return);
    });
    const TImportChoice choice = dialogs.AskImport(nullptr);
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(choice.files, c.files);
    // After a cancel the empty file list is the answer, and the other two values are not compared.
    if (!c.cancel) {
      EXPECT_EQ(choice.skipMarksAlreadyThere, c.skip);
      EXPECT_EQ(choice.target, c.newCategories ? TImportTarget::itNewCategoryEach
                                               : TImportTarget::itCurrentCategory);
    }
  }
}

TEST(EditorDialogs, FiltersBecomeQtNameFilters) {
  // A filter is a row of label and pattern pairs split by "|". "Tracks|*.kml;*.kmz" becomes
  // "Tracks (*.kml *.kmz)", with the semicolon turned into a blank, and "*.*" becomes "*", which
  // in Qt also matches names without a dot. An empty filter gives an empty list, while a label
  // with an empty pattern is kept, as "Odd ()".
  const struct {
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"Map Files ( *.mp)|*.mp|All Files (*.* )|*.*",
       {"Map Files ( *.mp) (*.mp)", "All Files (*.* ) (*)"}},
      {"Tracks|*.kml;*.kmz", {"Tracks (*.kml *.kmz)"}},
      {"", {}},
      {"Odd|", {"Odd ()"}},
  };
  for (const auto& c : cases) EXPECT_EQ(QtNameFilters(c.filter), c.expected) << c.filter;
}

}  // namespace
}  // namespace waybook::test
