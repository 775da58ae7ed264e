#pragma once
// Keeps a window's recovery journal (recovery_journal.h): every change of
// its two tables, posted, undone or redone, is appended as one entry per
// step when control is back in the event loop, and flushed to the disk
// within a second. The window discards the journal when its changes were
// saved or dropped.

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

#include "database/project/recovery_journal.h"

class QUndoStack;

namespace waybook {

class EditJournal : public QObject {
  Q_OBJECT

 public:
  // The tables and the stack must outlive the journal.
  EditJournal(DataTable& cats, DataTable& marks, QUndoStack& stack,
              std::filesystem::path folder = JournalFolder(), QObject* parent = nullptr);
  ~EditJournal() override;

  // A project was opened: its changes are journaled from now on.
  void Start(const std::string& projectDir);
  // The changes were saved or dropped: the journal goes.
  void Discard();
  // Writes what is pending and flushes it to the disk now (at SIGTERM).
  void Flush();
  // Ends the entry being collected now rather than at the next event.
  void CloseEntry();
  // The marks were renumbered, which no change reports.
  void RecordRenumbering();
  // While a journal found on disk is replayed, the entries are kept back;
  // FinishReplay writes them in place of that journal.
  void BeginReplay();
  void FinishReplay(const std::filesystem::path& replayed);
  // Called when the journal cannot be written (a full disk).
  void SetErrorSink(std::function<void(const std::exception&)> sink) {
    errorSink_ = std::move(sink);
  }
  const JournalWriter& Writer() const { return writer_; }

 private:
  void observe(bool marks, const RecordChange& change);
  void append(const JournalEntry& entry);
  QString nameOfEntry();

  DataTable& cats_;
  DataTable& marks_;
  QUndoStack& stack_;
  JournalWriter writer_;
  ChangeObserverHandle catsChanges_;
  ChangeObserverHandle marksChanges_;
  JournalEntry open_;
  bool closeQueued_ = false;
  int lastIndex_ = 0;
  bool replaying_ = false;
  std::vector<JournalEntry> replayed_;
  QTimer flushTimer_;
  std::function<void(const std::exception&)> errorSink_;
};

}  // namespace waybook
