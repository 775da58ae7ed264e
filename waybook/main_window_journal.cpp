// The window's journal of unsaved changes: restoring it after a crash,
// saving and closing with it, and the session's end.
#include <QDateTime>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

#include <chrono>
#include <filesystem>

#include "UnMain.h"
#include "database/project/journal_replay.h"
#include "ui/grid/table_text.h"

namespace waybook {

void TfrmMain::OfferRecovery() {
  for (const FoundJournal& found : FindJournals(project_.ProjectDir())) {
    wait_.reset();
    const QString when = QDateTime::fromSecsSinceEpoch(found.modifiedSeconds)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    switch (dialogs_.AskRestore(this, when)) {
      case TRestoreAnswer::raRestore:
        RunCommand([&] { RestoreJournal(found.file); }, true);
        break;
      case TRestoreAnswer::raDiscard: {
        std::error_code error;
        if (!std::filesystem::remove(found.file, error) && error) {
          dialogs_.ShowError(this, tr("Cannot remove '%1': %2")
                                       .arg(FromPathText(found.file.native()),
                                            QString::fromStdString(error.message())));
        }
        break;
      }
      case TRestoreAnswer::raLater:
        break;
    }
  }
}

// The journal's steps become steps of this window's history, applied to the
// tables as they are on disk now; nothing is saved until the user saves.
void TfrmMain::RestoreJournal(const std::filesystem::path& file) {
  const JournalContents contents = ReadJournal(file);
  EditHistory& history = edit_->History();
  history.CloseStep();
  JournalReplay replay(project_.CDCats(), project_.CDMarks());
  journal_->BeginReplay();
  try {
    for (const JournalEntry& entry : contents.entries) {
      if (entry.type == JournalEntry::Type::Renumbering) {
        replay.Apply(entry);
        // Renumbering gives the table its data anew, which no step can undo.
        history.Clear();
        journal_->RecordRenumbering();
        continue;
      }
      history.NameStep(QString::fromStdString(entry.name));
      replay.Apply(entry);
      history.CloseStep();
      journal_->CloseEntry();
    }
  } catch (...) {
    journal_->FinishReplay(file);
    throw;
  }
  journal_->FinishReplay(file);
  if (replay.LeftOut().empty() && !contents.damaged) return;
  QString detail;
  for (const std::string& name : replay.LeftOut()) detail += FromTableText(name) + QChar('\n');
  dialogs_.ShowMessage(
      this,
      contents.damaged
          ? tr("The journal of unsaved changes was damaged at its end: the changes before the "
               "damage were restored.")
          : tr("Some unsaved changes could not be restored: their marks changed on disk "
               "meanwhile."),
      detail.trimmed());
}

bool TfrmMain::SaveProjectJournaled() {
  const auto start = std::chrono::steady_clock::now();
  if (!SaveProjectAsked()) {
    unsaved_->Refresh();
    return false;
  }
  journal_->Discard();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  unsaved_->ShowSaved(project_.CDMarks().IndexOrder().size(), took.count());
  return true;
}

bool TfrmMain::AskToSaveChanges(bool& dropped) {
  dropped = false;
  const bool posted = RunCommand(
      [this] {
        for (DataTable* table : {&project_.CDCats(), &project_.CDMarks()}) {
          if (table->State() == TableState::Edit || table->State() == TableState::Insert) {
            table->CheckBrowseMode();
          }
        }
      },
      false);
  if (!posted) return false;
  if (!project_.HasUnsavedChanges()) return true;
  // A further window that was closed before shows itself with the question.
  if (isHidden()) show();
  raise();
  switch (dialogs_.AskSaveChanges(this)) {
    case TCloseAnswer::caYes:
      // A save that fails, also for want of a backup, keeps everything.
      return SaveProjectJournaled();
    case TCloseAnswer::caNo:
      dropped = true;
      return true;
    case TCloseAnswer::caCancel:
      break;
  }
  return false;
}

void TfrmMain::FlushJournals() {
  std::vector<TfrmMain*> windows{mainForm_};
  for (const auto& window : mainForm_->further_) windows.push_back(window.get());
  for (TfrmMain* window : windows) {
    try {
      window->journal_->Flush();
    } catch (const std::exception&) {
      // What was written stays; only its flush to the disk failed.
    }
  }
}

#ifndef QT_NO_SESSIONMANAGER
void TfrmMain::CommitSessionData(QSessionManager& manager) {
  if (!manager.allowsInteraction()) {
    FlushJournals();
    return;
  }
  std::vector<TfrmMain*> windows{mainForm_};
  for (const auto& window : mainForm_->further_) windows.push_back(window.get());
  for (TfrmMain* window : windows) {
    if (!window->FormCloseQuery()) {
      manager.cancel();
      break;
    }
  }
  manager.release();
  FlushJournals();
}
#endif

}  // namespace waybook
