/*
 * Gathers the changes that two tables report into steps on a Qt undo stack, and puts the records'
 * earlier or later values back when a step is undone or redone. The table observers feed an open
 * list, which becomes one step when the event loop next runs or when the step is closed by hand.
 * Undoing writes through the same tables, so a shared flag keeps the observers from recording
 * those writes again. Records are found by id, with the last known row only as a hint, because a
 * post can move a record to another row. When the stack is back at its saved position, the tables'
 * change logs are merged.
 */
#include "ui/edit/edit_history.h"

#include <QTimer>
#include <QUndoCommand>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "database/datapacket/message_text.h"
#include "ui/grid/table_text.h"

namespace waybook {
namespace {

using Kind = RecordChange::Kind;

std::int64_t idOf(const DataTable& table, const Record& record) {
  return record.Int(table.Field("id"));
}

// Finds the current version of a record by its id: where the history last
// saw it, else by one pass over the table, made at most once per undo or redo.
class RecordLocator {
 public:
  DataTable::Bookmark Find(DataTable& table, std::int64_t id, DataTable::Bookmark hint) {
    const std::size_t field = table.Field("id");
    // The hint must be current and also carry the id; either test alone could accept the wrong
    // row.
    if (table.IsCurrent(hint) && table.RecordAt(hint).Int(field) == id) return hint;
    auto [entry, made] = maps_.try_emplace(&table);
    if (made) {
      const std::size_t rows = table.Packet().rows.size();
      // Bookmarks count the packet's rows from 1, so the last row is `rows` itself. Rows that are
      // not current are left out of the map.
      for (DataTable::Bookmark b = 1; b <= rows; ++b) {
        if (table.IsCurrent(b) && !table.RecordAt(b).IsNull(field)) {
          entry->second[table.RecordAt(b).Int(field)] = b;
        }
      }
    }
    // The row is checked again because a delete within the same undo or redo leaves its entry in
    // the map.
    const auto found = entry->second.find(id);
    if (found == entry->second.end() || !table.IsCurrent(found->second)) {
      throw Error(Message(QT_TRANSLATE_NOOP("waybook", "%1: the record to undo is gone (id %2)"),
                          {table.Name(), std::to_string(id)}));
    }
    return found->second;
  }
  // A record moved to another row within this undo or redo.
  void Moved(DataTable& table, std::int64_t id, DataTable::Bookmark row) {
    const auto entry = maps_.find(&table);
    if (entry != maps_.end()) entry->second[id] = row;
  }

 private:
  std::map<DataTable*, std::unordered_map<std::int64_t, DataTable::Bookmark>> maps_;
};

// Gives the current record the values of `values`; its bookmark after that.
DataTable::Bookmark setValues(DataTable& table, DataTable::Bookmark record, const Record& values) {
  // A post may append the new version as a row of its own. If 10 rows become 11, the record is now
  // at bookmark 11; if the count stays at 10, it kept its bookmark.
  const std::size_t rows = table.Packet().rows.size();
  table.EditBookmark(record);
  table.SetValues(values);
  table.Post();
  return table.Packet().rows.size() > rows ? DataTable::Bookmark(table.Packet().rows.size())
                                           : record;
}

}  // namespace

class EditHistory::Step : public QUndoCommand {
 public:
  Step(EditHistory& history, std::vector<Change> changes, const QString& text)
      : QUndoCommand(text), history_(history), changes_(std::move(changes)) {}

  void undo() override { apply(false); }
  void redo() override {
    // The changes were made when the step was recorded.
    if (std::exchange(recorded_, false)) return;
    apply(true);
  }

 private:
  void apply(bool forward) {
    // Restoring, posting and deleting reach the same observers as a user's edit. Without this flag
    // an undo would be recorded as a new step.
    history_.applying_ = true;
    Place place;
    try {
      RecordLocator locator;
      std::optional<EditBatch> catsBatch;
      std::optional<EditBatch> marksBatch;
      catsBatch.emplace(history_.cats_);
      marksBatch.emplace(history_.marks_);
      const std::size_t n = changes_.size();
      for (std::size_t i = 0; i < n; ++i) {
        // Undoing runs backwards: with three changes it takes 2, 1, 0. A name changed from A to B
        // and then to C must go back to B before A, since each change looks for its record as that
        // change left it.
        Change& c = changes_[forward ? i : n - 1 - i];
        // Each change overwrites the place, so the last one applied decides where the user ends
        // up. A removed record leaves no bookmark there.
        place = {c.table, applyOne(c, forward, locator)};
      }
      // The batches end inside the try, so that an error in ending them is caught as well, and
      // before the place is reported. Marks end first, the reverse of the order they were begun
      // in.
      marksBatch.reset();
      catsBatch.reset();
    } catch (const std::exception& error) {
      // Qt's stack cannot pass an exception on: the step counts as done.
      history_.applying_ = false;
      if (history_.errorSink_) history_.errorSink_(error);
      return;
    }
    history_.applying_ = false;
    history_.applied(place);
  }

  // Gives the bookmark of the record as it stands after, or none when it is gone.
  DataTable::Bookmark applyOne(Change& c, bool forward, RecordLocator& locator) {
    DataTable& table = *c.table;
    RecordChange& r = c.change;
    // The row is kept in the change itself, as the hint for the next undo or redo.
    const auto restore = [&](const Record& values) { return r.row = table.Restore(values); };
    const auto remove = [&](const Record& values) {
      table.DeleteBookmark(locator.Find(table, idOf(table, values), r.row));
      return DataTable::kNoBookmark;
    };
    switch (r.kind) {
      case Kind::Insert:
        return forward ? restore(r.after) : remove(r.after);
      case Kind::Delete:
        return forward ? remove(r.before) : restore(r.before);
      case Kind::Modify:
        break;
    }
    // The values the table should hold at this moment: those after the change when undoing, those
    // before it when redoing. The record is looked up by the id found in them.
    const Record& now = forward ? r.before : r.after;
    const std::int64_t id = idOf(table, now);
    r.row = setValues(table, locator.Find(table, id, r.row), forward ? r.after : r.before);
    // A later change of the same record in this step would otherwise be led by the map to the row
    // it has just left.
    locator.Moved(table, id, r.row);
    return r.row;
  }

  EditHistory& history_;
  std::vector<Change> changes_;
  // QUndoStack::push calls redo() at once. The first call only clears this flag; later ones apply
  // the changes.
  bool recorded_ = true;
};

EditHistory::EditHistory(DataTable& cats, DataTable& marks, QObject* parent)
    : QObject(parent), cats_(cats), marks_(marks) {
  catsChanges_ = cats_.SubscribeChanges([this](const RecordChange& c) { record(cats_, c); });
  marksChanges_ = marks_.SubscribeChanges([this](const RecordChange& c) { record(marks_, c); });
  connect(&stack_, &QUndoStack::cleanChanged, this, [this](bool) { settleIfClean(); });
}

// The history goes before the tables it watches.
EditHistory::~EditHistory() {
  // The stack clears itself when it is destroyed, which can signal that it is clean. Still
  // connected, that would merge the tables' pending changes as the window goes.
  disconnect(&stack_, nullptr, this, nullptr);
  catsChanges_.Reset();
  marksChanges_.Reset();
}

void EditHistory::record(DataTable& table, const RecordChange& change) {
  if (applying_) return;
  open_.push_back({&table, change});
  // One timer serves the whole step: 500 marks posted in one event give 500 changes, one timer and
  // one step.
  if (!closeQueued_) {
    closeQueued_ = true;
    QTimer::singleShot(0, this, [this] { CloseStep(); });
  }
}

void EditHistory::NameStep(const QString& text) { openName_ = text; }

void EditHistory::CloseStep() {
  // When called directly, the queued timer still fires later. It then closes whatever has been
  // recorded since, or finds nothing to do.
  closeQueued_ = false;
  // A name given to an action that changed nothing is dropped, so it cannot stick to the next
  // step.
  if (open_.empty()) {
    openName_.clear();
    return;
  }
  const QString text = openName_.isEmpty() ? nameOf(open_) : openName_;
  openName_.clear();
  // The text is made before the list is moved out. The stack owns the step and drops any undone
  // steps that could still have been redone.
  stack_.push(new Step(*this, std::exchange(open_, {}), text));
}

// An empty history is "clean", which here must not settle the tables: a
// reindex that ends the history leaves its changes to be saved.
void EditHistory::Clear() {
  // Changes not yet closed are dropped without becoming a step. A queued timer is left to run, and
  // it resets closeQueued_.
  open_.clear();
  openName_.clear();
  clearing_ = true;
  stack_.clear();
  clearing_ = false;
}

void EditHistory::MarkSaved() {
  // Changes still open belong to what was saved, so they must become a step before the clean mark
  // is set; otherwise they would count as made after the save.
  CloseStep();
  stack_.setClean();
}

void EditHistory::applied(const Place& place) {
  if (placeSink_) placeSink_(place);
}

// Back where the tables were saved or opened: nothing is pending any more.
void EditHistory::settleIfClean() {
  // The signal also comes when the stack stops being clean, hence the second test.
  if (clearing_ || !stack_.isClean()) return;
  if (cats_.Active()) cats_.MergeChangeLog();
  if (marks_.Active()) marks_.MergeChangeLog();
}

// Needs at least one change, which CloseStep ensures. The special case of a move is tried first,
// then changes across both tables, then one record, then several. The count is of changes, so a
// record changed twice counts twice.
QString EditHistory::nameOf(const std::vector<Change>& changes) const {
  const Change& first = changes.front();
  DataTable& table = *first.table;
  const bool marks = &table == &marks_;
  const bool oneTable = std::all_of(changes.begin(), changes.end(),
                                    [&](const Change& c) { return c.table == &table; });
  const bool oneKind = std::all_of(changes.begin(), changes.end(), [&](const Change& c) {
    return c.change.kind == first.change.kind;
  });
  const int count = static_cast<int>(changes.size());
  const auto nameOfRecord = [&](const Record& r) {
    const std::size_t f = table.Field("name");
    //: A record's name in quotes.
    return tr("\"%1\"").arg(FromTableText(r.IsNull(f) ? "" : r.Raw(f)));
  };
  // Marks whose category alone changed, all to one category, moved there.
  if (marks && oneTable && first.change.kind == Kind::Modify) {
    const std::size_t category = table.Field("categoryid");
    const std::int64_t target = first.change.after.Int(category);
    // Marks may come from different categories: three marks from 4, 4 and 7 that all end in 9,
    // with no other field changed, are a move of 3 marks. One other difference makes the step a
    // plain edit.
    const bool moved = std::all_of(changes.begin(), changes.end(), [&](const Change& c) {
      if (c.change.kind != Kind::Modify || c.change.after.Int(category) != target) return false;
      for (std::size_t f = 0; f < table.FieldCount(); ++f) {
        if (f == category) continue;
        if (c.change.before.IsNull(f) != c.change.after.IsNull(f) ||
            c.change.before.Raw(f) != c.change.after.Raw(f)) {
          return false;
        }
      }
      return true;
    });
    if (moved) {
      // The id stands in for the name when the category is no longer there.
      QString categoryName = QString::number(target);
      const std::size_t id = cats_.Field("id");
      for (DataTable::Bookmark b = 1; b <= cats_.Packet().rows.size(); ++b) {
        if (cats_.IsCurrent(b) && cats_.RecordAt(b).Int(id) == target) {
          const Record& r = cats_.RecordAt(b);
          categoryName = FromTableText(r.Raw(cats_.Field("name")));
        }
      }
      return (changes.size() == 1 ? tr("move of 1 mark to \"%1\"")
                                  : tr("move of %n marks to \"%1\"", nullptr, count))
          .arg(categoryName);
    }
  }
  if (!oneTable) return tr("edit of %n records", nullptr, count);
  // Inserts, deletes and edits mixed within one table are together called an edit.
  const Kind kind = oneKind ? first.change.kind : Kind::Modify;
  // Whole phrases, so that a translation can inflect its words.
  if (changes.size() == 1) {
    // A deleted record is named by its values before the change, others by those after: renaming
    // "Ford" to "Opel" reads as an edit of "Opel".
    const Record& r = kind == Kind::Delete ? first.change.before : first.change.after;
    const QString name = nameOfRecord(r);
    if (marks) {
      return (kind == Kind::Insert   ? tr("insert of %1")
              : kind == Kind::Delete ? tr("delete of %1")
                                     : tr("edit of %1"))
          .arg(name);
    }
    return (kind == Kind::Insert   ? tr("insert of category %1")
            : kind == Kind::Delete ? tr("delete of category %1")
                                   : tr("edit of category %1"))
        .arg(name);
  }
  if (marks) {
    return kind == Kind::Insert   ? tr("insert of %n marks", nullptr, count)
           : kind == Kind::Delete ? tr("delete of %n marks", nullptr, count)
                                  : tr("edit of %n marks", nullptr, count);
  }
  return kind == Kind::Insert   ? tr("insert of %n categories", nullptr, count)
         : kind == Kind::Delete ? tr("delete of %n categories", nullptr, count)
                                : tr("edit of %n categories", nullptr, count);
}

}  // namespace waybook
