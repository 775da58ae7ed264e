// The platform's boxes and dialogs behind EditorDialogs, answered by the
// test while they are open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "ui/editor_dialogs.h"

namespace waybook::test {
namespace {

// Calls `answer` with the modal dialog once it is open.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget&)> answer) : answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* dialog = QApplication::activeModalWidget()) {
        timer_.stop();
        answered_ = true;
        answer_(*dialog);
      }
    });
    timer_.start(10);
  }
  bool Answered() const { return answered_; }

 private:
  std::function<void(QWidget&)> answer_;
  QTimer timer_;
  bool answered_ = false;
};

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
    ModalAnswer answer([](QWidget& dialog) {
      auto& box = dynamic_cast<QMessageBox&>(dialog);
      EXPECT_EQ(box.windowTitle(), "Tarn.Globe Marks Editor");
      EXPECT_EQ(box.text(), "Exported 12 objects");
      EXPECT_EQ(box.informativeText(), "");
      EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
      EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
      box.button(QMessageBox::Ok)->click();
    });
    dialogs.ShowMessage(nullptr, "Exported 12 objects", QString());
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
  EXPECT_EQ(dialogs.ChooseDirectory(nullptr), QString());
  EXPECT_TRUE(answer.Answered());
}

TEST(EditorDialogs, TheSaveDialogProposesThePresetAndReplacesWithoutAsking) {
  QTemporaryDir dir;
  const QString existing = dir.filePath("waybook.kml");
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QtEditorDialogs dialogs;
  ModalAnswer answer([&](QWidget& dialog) {
    auto& save = dynamic_cast<QFileDialog&>(dialog);
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save.defaultSuffix(), "kml");
    EXPECT_EQ(save.nameFilters(),
              QStringList({"Track Files ( *.kml) (*.kml)", "All Files (*.* ) (*)"}));
    EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite));
    save.setDirectory(dir.path());
    save.selectFile(existing);
    static_cast<QDialog&>(save).accept();  // as the Save button does
  });
  const TSaveDialogPreset preset{".kml", "waybook.kml",
                                 "Track Files ( *.kml)|*.kml|All Files (*.* )|*.*"};
  EXPECT_EQ(dialogs.AskSaveFileName(nullptr, preset), existing);
  EXPECT_TRUE(answer.Answered());
}

TEST(EditorDialogs, FiltersBecomeQtNameFilters) {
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
