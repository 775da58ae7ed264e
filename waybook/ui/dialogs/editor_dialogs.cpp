/*
 * Asks the user through modal Qt dialogs: each call blocks in exec() until the dialog is closed
 * and turns the outcome into a plain value. Backing out is an answer too: caCancel, false, an
 * empty name or an empty file list, so callers test for these before they act. Message boxes that
 * carry a caller's text pass through ShowAsText after their texts are set and before they are
 * shown.
 */
#include "ui/dialogs/editor_dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace waybook {
namespace {

// Messages name marks, categories and files: they are shown as text, never
// read as markup.
void ShowAsText(QMessageBox& box) {
  box.setTextFormat(Qt::PlainText);
  // The informative text has a label of its own, which setInformativeText creates. That call must
  // come first, or the label isn't found here and keeps guessing its format.
  for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

}  // namespace

// Turns a filter of "name|patterns" pairs into Qt's form: "Tracks|*.gpx;*.kml|All|*.*" becomes
// "Tracks (*.gpx *.kml)" and "All (*)". A last name without patterns is dropped.
QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QChar('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QChar(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      // In Qt "*.*" matches only names with a dot, which would hide files that have no extension.
      if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    }
    filters << parts[i] + QStringLiteral(" (") + patterns.join(QChar(' ')) + QChar(')');
  }
  return filters;
}

void QtEditorDialogs::ShowError(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), message,
                  QMessageBox::Ok, parent);
  ShowAsText(box);
  box.exec();
}

void QtEditorDialogs::ShowMessage(QWidget* parent, const QString& message, const QString& detail) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), message,
                  QMessageBox::Ok, parent);
  box.setInformativeText(detail);
  ShowAsText(box);
  box.exec();
}

TCloseAnswer QtEditorDialogs::AskSaveChanges(QWidget* parent) {
  QMessageBox box(QMessageBox::NoIcon,
                  QCoreApplication::translate("EditorDialogs", "Have changes..."),
                  QCoreApplication::translate("EditorDialogs", "Save Changes?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return TCloseAnswer::caYes;
    case QMessageBox::No:
      return TCloseAnswer::caNo;
    // Escape and closing the window count as Cancel, so only an explicit No gives caNo.
    default:
      return TCloseAnswer::caCancel;
  }
}

bool QtEditorDialogs::AskConfirmation(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, QCoreApplication::translate("EditorDialogs", "Confirm"),
                  question, QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setEscapeButton(QMessageBox::Cancel);
  ShowAsText(box);
  return box.exec() == QMessageBox::Ok;
}

bool QtEditorDialogs::AskOverwrite(QWidget* parent, const QString& reason) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kApplicationTitle),
                  reason + QStringLiteral("\n\n") +
                      QCoreApplication::translate("EditorDialogs",
                                                  "The version on disk goes to the backup files."),
                  QMessageBox::NoButton, parent);
  QPushButton* overwrite = box.addButton(QCoreApplication::translate("EditorDialogs", "Overwrite"),
                                         QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  // Enter and Escape both land on Cancel; overwriting takes a deliberate choice of the other
  // button.
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  ShowAsText(box);
  box.exec();
  // The Overwrite button isn't a standard one, so the value of exec() can't identify it; the
  // clicked button is compared instead.
  return box.clickedButton() == overwrite;
}

// Gives an empty string when the user cancels.
QString QtEditorDialogs::ChooseDirectory(QWidget* parent) {
  return QFileDialog::getExistingDirectory(
      parent, QCoreApplication::translate("EditorDialogs", "Select Main Directory"), QString(),
      QFileDialog::ShowDirsOnly);
}

// Shows the same dialog as AskImport, but the chosen target and the skip setting are dropped.
QStringList QtEditorDialogs::AskImportFileNames(QWidget* parent) { return AskImport(parent).files; }

TImportChoice QtEditorDialogs::AskImport(QWidget* parent) {
  QFileDialog dialog(parent, QCoreApplication::translate("EditorDialogs", "Import"), QString(),
                     QCoreApplication::translate(
                         "EditorDialogs", "Marks files (*.kml *.kmz *.gpx *.wpt);;All Files (*)"));
  // The extra widgets below need Qt's own dialog: a native one has no Qt layout to put them in.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  auto* current = new QRadioButton(
      QCoreApplication::translate("EditorDialogs", "Into the &current category"), &dialog);
  current->setObjectName(QStringLiteral("importIntoCurrentCategory"));
  current->setChecked(true);
  auto* newEach = new QRadioButton(
      QCoreApplication::translate("EditorDialogs", "Into a &new category named after each file"),
      &dialog);
  newEach->setObjectName(QStringLiteral("importIntoNewCategories"));
  auto* skip = new QCheckBox(
      QCoreApplication::translate("EditorDialogs", "Skip marks that are already there"), &dialog);
  skip->setObjectName(QStringLiteral("skipMarksAlreadyThere"));
  skip->setToolTip(
      QCoreApplication::translate("EditorDialogs",
                                  "Leave out a mark when the category holds one of the same name "
                                  "(in any letter case), the same kind of shape and every point "
                                  "within 10 m"));
  skip->setChecked(true);
  // A new category holds no marks to skip.
  QObject::connect(newEach, &QRadioButton::toggled, skip,
                   [skip](bool on) { skip->setEnabled(!on); });
  // The layout makes both radio buttons children of this widget, and as siblings they exclude each
  // other.
  auto* target = new QWidget(&dialog);
  auto* targetLayout = new QHBoxLayout(target);
  targetLayout->setContentsMargins(0, 0, 0, 0);
  targetLayout->addWidget(current);
  targetLayout->addWidget(newEach);
  targetLayout->addStretch();
  // Below the file type box, the whole width of the dialog.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    // rowCount() is one past the last row and is read again for the next widget: in a grid of 4
    // rows the buttons go to row 4 and the check box to row 5.
    grid->addWidget(target, grid->rowCount(), 0, 1, grid->columnCount());
    grid->addWidget(skip, grid->rowCount(), 0, 1, grid->columnCount());
  } else if (dialog.layout() != nullptr) {
    dialog.layout()->addWidget(target);
    dialog.layout()->addWidget(skip);
  }
  if (dialog.exec() != QDialog::Accepted)
    return {{}, skip->isChecked(), TImportTarget::itCurrentCategory};
  // A disabled check box keeps its tick, so the skip flag can be true together with
  // itNewCategoryEach.
  return {
      dialog.selectedFiles(), skip->isChecked(),
      newEach->isChecked() ? TImportTarget::itNewCategoryEach : TImportTarget::itCurrentCategory};
}

QString QtEditorDialogs::AskSaveFileName(QWidget* parent, const TSaveDialogPreset& preset) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The name of an existing file is returned without a question, so asking before it is replaced
  // is left to the caller.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters(QtNameFilters(preset.filter));
  QString suffix = preset.defaultExt;
  // The preset may give ".kml" or "kml"; both end up as "kml". The dialog adds it to a name typed
  // without an extension: "walk" becomes "walk.kml".
  if (suffix.startsWith(QChar('.'))) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  dialog.selectFile(preset.fileName);
  // An empty name stands for cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace waybook
