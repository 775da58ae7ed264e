#pragma once
// The edit history of a window: every change of its two tables, one step per
// user action, on a QUndoStack (menu texts, the state of the last save).
// A step keeps the values before and after of the records it touched, never
// a copy of a table; undoing and redoing go through the tables' own post,
// delete and restore, so that they are pending changes like any edit.
//
// The changes made while one event is handled (a posted cell, a drop, an
// import, a bulk edit) make one step: the step closes when control is back
// in the event loop. Whoever knows what the step did names it (NameStep);
// otherwise the name is made from its changes ("edit of "Ford"").

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "database/table/data_table.h"

namespace waybook {

class EditHistory : public QObject {
  Q_OBJECT

 public:
  // One change of one of the two tables.
  struct Change {
    DataTable* table = nullptr;
    RecordChange change;
  };
  // Where an undo or redo leaves the user: the record it put back or changed last.
  struct Place {
    DataTable* table = nullptr;
    DataTable::Bookmark record = DataTable::kNoBookmark;
  };

  // The tables must outlive the history.
  EditHistory(DataTable& cats, DataTable& marks, QObject* parent = nullptr);
  ~EditHistory() override;

  QUndoStack& Stack() { return stack_; }
  // Names the step being recorded ("move of 3 marks to "Roads"", UTF-8 text).
  void NameStep(const QString& text);
  // Closes the step being recorded now rather than at the next event.
  void CloseStep();
  // Ends the history: after an open, a reindex, a save that merged.
  void Clear();
  // The tables are saved as they stand: undoing or redoing back to here
  // leaves no pending change.
  void MarkSaved();
  // Called after every undo and redo with where it left the user.
  void SetPlaceSink(std::function<void(const Place&)> sink) { placeSink_ = std::move(sink); }
  // Called when an undo or redo fails part way (a record it needs is gone).
  void SetErrorSink(std::function<void(const std::exception&)> sink) {
    errorSink_ = std::move(sink);
  }

 private:
  class Step;
  void record(DataTable& table, const RecordChange& change);
  QString nameOf(const std::vector<Change>& changes) const;
  void applied(const Place& place);
  void settleIfClean();

  DataTable& cats_;
  DataTable& marks_;
  ChangeObserverHandle catsChanges_;
  ChangeObserverHandle marksChanges_;
  QUndoStack stack_;
  std::vector<Change> open_;
  QString openName_;
  bool closeQueued_ = false;
  bool applying_ = false;
  bool clearing_ = false;
  std::function<void(const Place&)> placeSink_;
  std::function<void(const std::exception&)> errorSink_;
};

}  // namespace waybook
