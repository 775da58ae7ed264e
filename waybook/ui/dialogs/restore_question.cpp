// The question put when a project is opened for which a recovery journal of
// unsaved changes was found.

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "ui/dialogs/editor_dialogs.h"

namespace waybook {

// Blocks until the box is answered. The two buttons belong to the box, so their pointers are good
// for the comparisons after exec.
TRestoreAnswer QtEditorDialogs::AskRestore(QWidget* parent, const QString& when) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kApplicationTitle),
                  QCoreApplication::translate(
                      "EditorDialogs", "Unsaved changes from %1 were found for this project.")
                      .arg(when),
                  QMessageBox::NoButton, parent);
  // Shows the text as it stands, so characters in `when` are not read as markup.
  box.setTextFormat(Qt::PlainText);
  QPushButton* restore = box.addButton(QCoreApplication::translate("EditorDialogs", "Restore"),
                                       QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QCoreApplication::translate("EditorDialogs", "Discard"),
                                       QMessageBox::DestructiveRole);
  // Enter restores rather than discards.
  box.setDefaultButton(restore);
  box.exec();
  // Added buttons have no standard button value, so the pressed one is told by its pointer and not
  // by what exec returns.
  if (box.clickedButton() == restore) return TRestoreAnswer::raRestore;
  if (box.clickedButton() == discard) return TRestoreAnswer::raDiscard;
  return TRestoreAnswer::raLater;
}

}  // namespace waybook
