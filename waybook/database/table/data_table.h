#pragma once
// The in-memory table that holds one datapacket file: field definitions,
// records in storage order, parameters, the change log, an index order, a
// cursor and, for a detail table, the records of the master's current record.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/datapacket/datapacket.h"
#include "database/datapacket/datapacket_xml.h"

namespace waybook {

// A field the table requires of every packet it opens.
struct ExpectedField {
  std::string name;
  std::string typeName;  // as FieldTypeName gives it: "AutoInc", "String", "Memo"...
};

enum class TableState { Inactive, Browse, Edit, Insert };

enum class TableEvent {
  DataSetChanged,  // the presented records changed: open, close, new category, post, delete
  Scrolled,        // the cursor moved
  StateChanged,    // edit or insert began or ended
};

using TableListener = std::function<void(TableEvent)>;

// One change of a record, as an edit history keeps it: the values before and
// after (owned copies; empty for an insert's before and a delete's after)
// and the bookmark of the version after it (the deleted row for a delete).
struct RecordChange {
  enum class Kind { Insert, Modify, Delete };
  Kind kind = Kind::Modify;
  Record before;
  Record after;
  std::uint32_t row = 0;  // a bookmark
};
using ChangeObserver = std::function<void(const RecordChange&)>;

// Keeps a listener or an observer registered for its own lifetime.
template <typename Callback>
class RegistrationHandle {
 public:
  using Registry = std::map<int, Callback>;
  RegistrationHandle() = default;
  RegistrationHandle(std::weak_ptr<Registry> registry, int id)
      : registry_(std::move(registry)), id_(id) {}
  ~RegistrationHandle() { Reset(); }
  RegistrationHandle(RegistrationHandle&& other) noexcept { *this = std::move(other); }
  RegistrationHandle& operator=(RegistrationHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      registry_ = std::move(other.registry_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  void Reset() {
    if (auto registry = registry_.lock()) registry->erase(id_);
    registry_.reset();
    id_ = 0;
  }

 private:
  std::weak_ptr<Registry> registry_;
  int id_ = 0;
};
using ListenerHandle = RegistrationHandle<TableListener>;
using ChangeObserverHandle = RegistrationHandle<ChangeObserver>;

class DataTable {
 public:
  // Position of a record that stays valid until the table is merged, closed or reopened.
  using Bookmark = std::uint32_t;
  static constexpr Bookmark kNoBookmark = 0;

  explicit DataTable(std::string componentName);
  ~DataTable();
  DataTable(const DataTable&) = delete;
  DataTable& operator=(const DataTable&) = delete;

  const std::string& Name() const { return name_; }

  // --- configuration ---
  void SetExpectedFields(std::vector<ExpectedField> fields) { expected_ = std::move(fields); }
  // Field names separated by ";", e.g. "categoryid;scale1;name". Applied on open.
  void SetIndexFieldNames(std::string names) { indexFieldNames_ = std::move(names); }
  // Makes this table present only the records whose `detailField` equals
  // the master's current `masterField`. The master must outlive this table
  // or be detached first.
  void SetMasterSource(DataTable* master, std::string masterField, std::string detailField);

  // --- opening, closing, data ---
  bool Active() const { return active_; }
  void Close();
  // Opens the file in whichever form it has. On failure the table is closed.
  void LoadFromFile(const std::filesystem::path& file);
  // Reads a file as LoadFromFile does, without opening it: the table is left
  // as it is. Throws Error naming the table and the file.
  Datapacket ReadFile(const std::filesystem::path& file) const;
  // Throws Error naming the table when the packet lacks a field the table
  // expects, or has one of another type (what Open checks first).
  void CheckFields(const Datapacket& packet) const;
  // Takes a packet as the table's complete data, read from `source` (empty:
  // from no file). On failure the table is closed.
  void Open(Datapacket packet, const std::filesystem::path& source = {});
  // The file the table was last opened from; empty after Open or SetDataFromText.
  const std::filesystem::path& SourceFile() const { return sourceFile_; }

  // The whole table, pending changes included, as XML datapacket text. An
  // edit in progress is posted first.
  std::string DataAsText();
  // Closes the table and takes an XML datapacket text as its complete new data.
  void SetDataFromText(std::string_view xml);
  // Gives every stored row, older versions and deleted rows included, its
  // 0-based storage position as the value of the integer `field`, and the
  // number of rows as the next autoincrement value; pending changes stay
  // pending. The table is then given its data anew, as SetDataFromText
  // gives it. An edit in progress is posted first.
  void RenumberRows(std::size_t field);
  // The whole table as the XML text of a file, in either mode.
  std::string XmlText(XmlWriteMode mode) const;
  // The same text handed over in pieces (see WriteXmlDatapacket).
  void WriteXml(XmlWriteMode mode, const std::function<void(std::string_view)>& sink) const;
  // Writes the whole table with its pending changes, replacing the file.
  void SaveToFile(const std::filesystem::path& file);

  // Ends an edit in progress and settles every pending change.
  void MergeChangeLog();
  // The number of changes pending since the table was opened or merged.
  int ChangeCount() const { return active_ ? int(packet_.changeLog.size()) : 0; }
  const Datapacket& Packet() const { return packet_; }

  // --- display ---
  void DisableControls() { ++disableCount_; }
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }
  [[nodiscard]] ListenerHandle Subscribe(TableListener listener);

  // --- fields ---
  std::size_t FieldCount() const { return packet_.fields.size(); }
  const FieldDef& FieldAt(std::size_t field) const { return packet_.fields[field]; }
  // The field's position, or -1. Names are matched without regard to case.
  long FindField(std::string_view name) const;
  // The field's position; throws "<table>: Field '<name>' not found".
  std::size_t Field(std::string_view name) const;

  // --- presented records and cursor ---
  int RecordCount() const;
  bool IsEmpty() const { return RecordCount() == 0; }
  int RecNo() const { return IsEmpty() ? -1 : cursor_; }  // 0-based
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);
  void SetRecNo(int recNo);
  Bookmark GetBookmark() const;
  // Moves to the first presented record whose integer `field` holds
  // `value`; false, the cursor where it was, when there is none.
  bool LocateInteger(std::size_t field, std::int64_t value);
  bool BookmarkValid(Bookmark bookmark) const;
  // Moves to the record; false when it is not presented.
  bool GotoBookmark(Bookmark bookmark);
  // The presented record at a position, without moving the cursor.
  const Record& PresentedRecord(int recNo) const;
  Bookmark PresentedBookmark(int recNo) const;
  int PresentedIndexOf(Bookmark bookmark) const;

  // --- the current record (the edit buffer while editing or inserting) ---
  bool IsNull(std::size_t field) const;
  std::string AsString(std::size_t field) const;
  std::int64_t AsInteger(std::size_t field) const;
  bool AsBoolean(std::size_t field) const;
  double AsFloat(std::size_t field) const;
  std::string_view AsBytes(std::size_t field) const;
  // The text a value of a presented record shows, as AsString gives it.
  std::string DisplayText(const Record& record, std::size_t field) const;

  // --- editing ---
  TableState State() const { return state_; }
  // A value was set since the edit or insert began.
  bool Modified() const { return modified_; }
  void Edit();
  // Begins an edit of the current record a bookmark names, whether or not
  // it is presented (the cursor stays where it is).
  void EditBookmark(Bookmark bookmark);
  void Insert();  // a new record, placed by the index order when posted
  void Append() { Insert(); }
  void Post();
  void Cancel();
  void Delete();
  // Posts an edit in progress; a new record left without a value is dropped.
  void CheckBrowseMode();
  void SetNull(std::size_t field);
  // Parses the text by the field's type; text fields keep it as it is.
  void SetAsString(std::size_t field, std::string_view text);
  void SetInteger(std::size_t field, std::int64_t value);
  void SetBoolean(std::size_t field, bool value);
  void SetFloat(std::size_t field, double value);
  void SetBytes(std::size_t field, std::string_view bytes);
  // Copies every value of a record with the same fields into the edit buffer.
  void SetValues(const Record& record);

  // --- work on records whatever is presented ---
  // Deletes the current record a bookmark names.
  void DeleteBookmark(Bookmark bookmark);
  // Adds a record with every value as given, its id included (the next
  // automatic id moves past it); gives its bookmark. For an edit history
  // that puts back a deleted record.
  Bookmark Restore(const Record& record);
  // The current record a bookmark names, whether or not it is presented.
  const Record& RecordAt(Bookmark bookmark) const { return packet_.rows[bookmark - 1].record; }
  bool IsCurrent(Bookmark bookmark) const {
    return bookmark != kNoBookmark && bookmark <= packet_.rows.size() &&
           (packet_.rows[bookmark - 1].status & kRowNotCurrent) == 0;
  }
  // Calls the observer with every posted, deleted and restored record
  // while the handle lives.
  [[nodiscard]] ChangeObserverHandle SubscribeChanges(ChangeObserver observer);
  // Changes whenever the table is given data without a report of each
  // record: opened, closed, given text, merged, renumbered. Whoever keeps
  // something derived from the records builds it anew when this changed.
  std::uint64_t DataGeneration() const { return generation_; }

  // Presents exactly these records (bookmarks of current records), in the
  // index order, whatever the master's current record is, until EndShowing.
  // Records edited meanwhile stay presented in their new versions, records
  // added (inserted, restored) join them, deleted ones leave.
  void ShowOnly(const std::vector<Bookmark>& records);
  void EndShowing();
  bool ShowingOnly() const { return showingOnly_; }
  // The current rows in index order (0-based storage positions).
  const std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>>& IndexOrder() const {
    return index_;
  }

  // Between BeginBatch and EndBatch the index order and what is presented
  // are brought up to date once, at the end, instead of at every post,
  // delete and restore: many records change at the cost of about one. Only
  // the bookmark operations above and EditBookmark may be used meanwhile.
  void BeginBatch();
  void EndBatch();

 private:
  [[noreturn]] void fail(const std::string& message) const;
  void checkActive() const;
  void checkEditing() const;
  void setFromText(std::size_t field, std::string_view text);
  void notify(TableEvent event);
  void ensureAutoIncValue();
  void buildIndex();
  void parseIndexFields();
  bool rowLess(std::uint32_t a, std::uint32_t b) const;
  int compareRecords(const Record& a, const Record& b) const;
  void indexRemove(std::uint32_t row);
  void indexInsert(std::uint32_t row);
  // The row left the index order / joined it (deferred within a batch).
  void unindexRow(std::uint32_t row);
  void indexRow(std::uint32_t row);
  void refreshAfterEdit(std::uint32_t keepRow);
  void observe(RecordChange::Kind kind, const Record* before, std::uint32_t row);
  static constexpr std::uint32_t kNoRow = 0xFFFFFFFFu;
  // Recomputes the presented records; the cursor goes to `keepRow` when it
  // is presented, else to `fallbackPosition` (clamped).
  void refreshPresentation(std::uint32_t keepRow, int fallbackPosition);
  void masterChanged();
  std::uint32_t currentRow() const;
  void setCursor(int position);
  // Holds nothing but prefetches, so that GCC, looking into it, finds no
  // effect and drops its calls: it is kept out of that analysis (clang,
  // which the fuzz targets are built with, has no such attribute).
#if defined(__clang__)
  [[gnu::noinline]] void prefetchAhead() const;
#else
  [[gnu::noipa]] void prefetchAhead() const;
#endif
  std::uint32_t appendRow(Record record, std::uint8_t status);
  std::int64_t masterValue() const;
  bool masterHasRecord() const;

  std::string name_;
  std::vector<ExpectedField> expected_;
  std::string indexFieldNames_;
  std::vector<std::size_t> indexFields_;

  DataTable* master_ = nullptr;
  std::string masterFieldName_;
  std::string detailFieldName_;
  std::vector<DataTable*> details_;

  bool active_ = false;
  Datapacket packet_;
  std::filesystem::path sourceFile_;
  long autoIncField_ = -1;

  // Current rows (0-based positions in packet_.rows) in index order.
  std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>> index_;
  // The presented part of index_: [rangeBegin_, rangeEnd_).
  std::size_t rangeBegin_ = 0;
  std::size_t rangeEnd_ = 0;
  bool detailByRange_ = false;  // the index starts with the detail field
  long detailField_ = -1;
  std::vector<std::uint32_t> filtered_;  // presentation when no range applies

  int cursor_ = 0;
  bool eof_ = true;
  bool bof_ = true;

  TableState state_ = TableState::Inactive;
  RecordBuilder edit_;
  std::uint32_t editRow_ = 0;
  bool modified_ = false;

  std::uint64_t generation_ = 0;
  // ShowOnly: which rows are shown (by storage position) and those rows in
  // index order.
  bool showingOnly_ = false;
  std::vector<std::uint8_t> shown_;
  std::vector<std::uint32_t> shownRows_;
  bool shownDirty_ = false;
  void markShown(std::uint32_t row, bool shown);
  int batchDepth_ = 0;
  std::vector<std::uint32_t> batchRemoved_;
  std::vector<std::uint32_t> batchAdded_;

  int disableCount_ = 0;
  bool pendingRefresh_ = false;
  std::shared_ptr<std::map<int, TableListener>> listeners_;
  std::shared_ptr<std::map<int, ChangeObserver>> observers_;
  int nextListenerId_ = 1;  // for listeners and observers
};

// A batch of record changes for the object's lifetime (see BeginBatch).
class EditBatch {
 public:
  explicit EditBatch(DataTable& table) : table_(table) { table_.BeginBatch(); }
  ~EditBatch() { table_.EndBatch(); }
  EditBatch(const EditBatch&) = delete;
  EditBatch& operator=(const EditBatch&) = delete;

 private:
  DataTable& table_;
};

// Suspends a table's display for its own lifetime, also when an error ends
// the work early.
class DisplaySuspension {
 public:
  explicit DisplaySuspension(DataTable& table) : table_(table) { table_.DisableControls(); }
  ~DisplaySuspension() { table_.EnableControls(); }
  DisplaySuspension(const DisplaySuspension&) = delete;
  DisplaySuspension& operator=(const DisplaySuspension&) = delete;

 private:
  DataTable& table_;
};

}  // namespace waybook
