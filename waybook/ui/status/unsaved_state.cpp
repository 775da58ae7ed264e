#include "ui/status/unsaved_state.h"

#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QStatusBar>
#include <QUndoStack>

#include <cstdlib>

#include "ui/start/ui_language.h"

namespace waybook {
namespace {

constexpr int kSavedMessageMilliseconds = 5000;

}  // namespace

UnsavedState::UnsavedState(QMainWindow& window, QUndoStack& stack, std::function<bool()> unsaved)
    : QObject(&window), window_(window), stack_(stack), unsaved_(std::move(unsaved)) {
  label_ = new QLabel(&window);
  label_->setObjectName(QStringLiteral("UnsavedChanges"));
  label_->setTextFormat(Qt::PlainText);
  window_.statusBar()->addPermanentWidget(label_);
  connect(&stack_, &QUndoStack::indexChanged, this, [this] { Refresh(); });
  connect(&stack_, &QUndoStack::cleanChanged, this, [this] { Refresh(); });
  Refresh();
}

void UnsavedState::Refresh() {
  const bool unsaved = unsaved_();
  window_.setWindowModified(unsaved);
  if (!unsaved) {
    label_->clear();
    return;
  }
  // Undone steps count too: they are changes since the save as well. A
  // history that no longer reaches the save (after a merge or a
  // renumbering) counts the steps it has.
  const int clean = stack_.cleanIndex();
  int steps = clean >= 0 ? std::abs(stack_.index() - clean) : stack_.index();
  if (steps < 1) steps = 1;
  label_->setText(steps == 1 ? tr("1 unsaved change") : tr("%n unsaved changes", nullptr, steps));
}

void UnsavedState::ShowSaved(std::size_t marks, double seconds) {
  Refresh();
  QLocale numbers = ShownNumberLocale();
  numbers.setNumberOptions(QLocale::OmitGroupSeparator);
  window_.statusBar()->showMessage(tr("Saved %n marks in %1 s", nullptr, static_cast<int>(marks))
                                       .arg(numbers.toString(seconds, 'f', 1)),
                                   kSavedMessageMilliseconds);
}

}  // namespace waybook
