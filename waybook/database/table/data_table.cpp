/*
 * Keeps a table's records in one Datapacket and carries them through loading, merging of changes
 * and saving. Each way of loading ends in Open, which checks the fields and then builds the index
 * and the presentation. index_, filtered_ and shownRows_ hold positions in packet_.rows, so code
 * that moves rows must translate or rebuild them and raise generation_. Listeners hear of changes
 * through notify, which holds events back while controls are disabled.
 */
#include "database/table/data_table.h"

#include <algorithm>

#include "database/datapacket/datapacket_io.h"
#include "database/datapacket/error.h"
#include "database/datapacket/file_io.h"
#include "database/datapacket/message_text.h"
#include "database/datapacket/value_text.h"

namespace waybook {
namespace {

// The first match wins when names differ only in ASCII case.
long FindFieldIn(const std::vector<FieldDef>& fields, std::string_view name) {
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (EqualsIgnoringAsciiCase(fields[f].name, name)) return long(f);
  }
  return -1;
}

}  // namespace

DataTable::DataTable(std::string componentName)
    : name_(std::move(componentName)),
      listeners_(std::make_shared<std::map<int, TableListener>>()),
      observers_(std::make_shared<std::map<int, ChangeObserver>>()) {}

// Both directions of the link are cut, so that neither the master nor a detail keeps a pointer to
// a destroyed table.
DataTable::~DataTable() {
  if (master_) std::erase(master_->details_, this);
  for (DataTable* detail : details_) detail->master_ = nullptr;
}

void DataTable::fail(const std::string& message) const { throw Error(name_ + ": " + message); }

void DataTable::checkActive() const {
  if (!active_) fail(Message(kClosedDataset));
}

// A null master detaches the table. The old master must forget this one before master_ is
// overwritten, or it would go on listing it as a detail.
void DataTable::SetMasterSource(DataTable* master, std::string masterField,
                                std::string detailField) {
  if (master_) std::erase(master_->details_, this);
  master_ = master;
  masterFieldName_ = std::move(masterField);
  detailFieldName_ = std::move(detailField);
  if (master_) master_->details_.push_back(this);
  if (active_) {
    parseIndexFields();
    refreshPresentation(kNoRow, 0);
  }
}

ListenerHandle DataTable::Subscribe(TableListener listener) {
  const int id = nextListenerId_++;
  listeners_->emplace(id, std::move(listener));
  return ListenerHandle(listeners_, id);
}

ChangeObserverHandle DataTable::SubscribeChanges(ChangeObserver observer) {
  const int id = nextListenerId_++;
  observers_->emplace(id, std::move(observer));
  return ChangeObserverHandle(observers_, id);
}

// While controls are disabled only the fact that something happened is kept, not the event: three
// events then reach the listeners as one DataSetChanged from EnableControls.
void DataTable::notify(TableEvent event) {
  if (disableCount_ > 0) {
    pendingRefresh_ = true;
    return;
  }
  // A listener may unsubscribe while being called: walk a copy of the ids.
  std::vector<int> ids;
  ids.reserve(listeners_->size());
  for (const auto& entry : *listeners_) ids.push_back(entry.first);
  for (int id : ids) {
    // Looked up again because an earlier listener may have removed this one. Those added during
    // the walk are not among the ids and wait for the next event.
    auto it = listeners_->find(id);
    if (it != listeners_->end()) it->second(event);
  }
}

void DataTable::EnableControls() {
  if (disableCount_ == 0) return;
  // Calls nest: after two disables only the second enable notifies.
  if (--disableCount_ == 0 && pendingRefresh_) {
    pendingRefresh_ = false;
    notify(TableEvent::DataSetChanged);
  }
}

void DataTable::Close() {
  // Remembered so that closing a closed table tells nobody; LoadFromFile closes, then Open closes
  // again. Listeners and details are called last, when the table is already empty.
  const bool wasActive = active_;
  active_ = false;
  state_ = TableState::Inactive;
  packet_ = Datapacket();
  sourceFile_.clear();
  index_.clear();
  filtered_.clear();
  showingOnly_ = false;
  shown_.clear();
  shownRows_.clear();
  rangeBegin_ = rangeEnd_ = 0;
  cursor_ = 0;
  eof_ = bof_ = true;
  autoIncField_ = -1;
  ++generation_;
  if (wasActive) {
    notify(TableEvent::DataSetChanged);
    for (DataTable* detail : details_) detail->masterChanged();
  }
}

void DataTable::LoadFromFile(const std::filesystem::path& file) {
  // Closing first drops the old records before the new ones are read; a file that cannot be read
  // therefore leaves the table closed.
  Close();
  Open(ReadFile(file), file);
}

Datapacket DataTable::ReadFile(const std::filesystem::path& file) const {
  try {
    FileWindow bytes(file);
    return ReadDatapacket(bytes);
  } catch (const Error& e) {
    const std::string what = e.what();
    // The path is added only when the message does not name it already.
    if (what.find(file.string()) != std::string::npos) fail(what);
    fail(what + " in file '" + file.string() + "'");
  }
}

void DataTable::Open(Datapacket packet, const std::filesystem::path& source) {
  Close();
  packet_ = std::move(packet);
  try {
    // The table becomes active only after these checks; when one throws, the packet is dropped and
    // the table stays closed.
    CheckFields(packet_);
    parseIndexFields();
  } catch (...) {
    packet_ = Datapacket();
    throw;
  }
  ensureAutoIncValue();
  ++generation_;
  active_ = true;
  state_ = TableState::Browse;
  sourceFile_ = source;
  buildIndex();
  refreshPresentation(kNoRow, 0);
}

void DataTable::CheckFields(const Datapacket& packet) const {
  // Only the expected fields are checked; a packet may have others besides.
  for (const auto& expected : expected_) {
    const long f = FindFieldIn(packet.fields, expected.name);
    if (f < 0) fail("Field '" + expected.name + "' not found");
    const std::string actual = FieldTypeName(packet.fields[std::size_t(f)]);
    if (actual != expected.typeName) {
      fail("Type mismatch for field '" + expected.name + "', expecting: " + expected.typeName +
           " actual: " + actual);
    }
  }
}

// A packet without "AUTOINCVALUE" continues after its highest id, so that a
// new record never takes the id of an existing one (categories are referred
// to by id).
void DataTable::ensureAutoIncValue() {
  autoIncField_ = -1;
  for (std::size_t f = 0; f < packet_.fields.size(); ++f) {
    if (packet_.fields[f].IsAutoInc()) {
      autoIncField_ = long(f);
      break;
    }
  }
  if (autoIncField_ < 0 || packet_.autoIncValue) return;
  // Ids 3 and 7 and a null give 8; a table without rows starts at 1.
  std::int64_t next = 1;
  for (const auto& row : packet_.rows) {
    if (!row.record.IsNull(std::size_t(autoIncField_))) {
      next = std::max(next, row.record.Int(std::size_t(autoIncField_)) + 1);
    }
  }
  packet_.autoIncValue = next;
}

std::string DataTable::DataAsText() {
  checkActive();
  CheckBrowseMode();
  return XmlText(XmlWriteMode::WithChanges);
}

std::string DataTable::XmlText(XmlWriteMode mode) const {
  checkActive();
  std::string out;
  // Only a guess to spare reallocations; the string still grows when the text is longer.
  std::size_t estimate = 512;
  for (const auto& row : packet_.rows) estimate += row.record.ByteSize() * 3 / 2 + 64;
  out.reserve(estimate);
  AppendXmlDatapacket(out, packet_, mode);
  return out;
}

void DataTable::SetDataFromText(std::string_view xml) {
  // The text is parsed after closing, so a malformed one leaves the table closed, not with its old
  // data.
  Close();
  Datapacket packet;
  try {
    packet = ReadXmlDatapacket(xml);
  } catch (const Error& e) {
    fail(e.what());
  }
  Open(std::move(packet));
}

void DataTable::RenumberRows(std::size_t field) {
  checkActive();
  CheckBrowseMode();
  // Taken out before Close(), which would reset packet_ and lose the records. Open later puts them
  // back and rebuilds the index, since the field written may be part of it.
  Datapacket packet = std::move(packet_);
  Close();
  // The renumbered records go to an arena of their own; the old one goes
  // with the last record that uses it.
  auto arena = std::make_shared<BumpArena>();
  RecordBuilder builder;
  std::int64_t position = 0;
  for (auto& row : packet.rows) {
    builder.Load(row.record);
    builder.SetInt(field, position++);
    row.record = builder.BuildIn(*arena);
  }
  packet.arena = std::move(arena);
  // Three rows are numbered 0, 1 and 2, and the next new record gets 3.
  packet.autoIncValue = position;
  Open(std::move(packet));
}

void DataTable::WriteXml(XmlWriteMode mode,
                         const std::function<void(std::string_view)>& sink) const {
  checkActive();
  WriteXmlDatapacket(packet_, mode, sink);
}

void DataTable::SaveToFile(const std::filesystem::path& file) {
  checkActive();
  CheckBrowseMode();
  try {
    AtomicFileWrite write(file);
    // An Error thrown while writing skips Commit() and is raised again with the table's name in
    // front.
    WriteXml(XmlWriteMode::WithChanges, [&](std::string_view piece) { write.Append(piece); });
    write.Commit();
  } catch (const Error& e) {
    fail(e.what());
  }
}

void DataTable::MergeChangeLog() {
  checkActive();
  CheckBrowseMode();
  // With nothing to merge, neither the generation nor the listeners are touched.
  if (packet_.changeLog.empty() && std::none_of(packet_.rows.begin(), packet_.rows.end(),
                                                [](const PacketRow& r) { return r.status; })) {
    return;
  }
  // The order lists the old positions of the rows that stay; newPosition is its inverse. For three
  // rows and the order 2, 0 it becomes 1, kGone, 0.
  const std::vector<std::uint32_t> order = MergedRowOrder(packet_);
  constexpr std::uint32_t kGone = 0xFFFFFFFFu;
  std::vector<std::uint32_t> newPosition(packet_.rows.size(), kGone);
  PacketRows rows;
  rows.reserve(order.size());
  for (std::uint32_t old : order) {
    newPosition[old] = std::uint32_t(rows.size());
    rows.push_back({std::move(packet_.rows[old].record), 0});
  }
  // Must be read before the index is translated below, while it still gives an old position, which
  // newPosition expects.
  const std::uint32_t current = IsEmpty() ? kGone : currentRow();
  packet_.rows = std::move(rows);
  packet_.changeLog.clear();
  ++generation_;
  for (auto& row : index_) row = newPosition[row];
  for (auto& row : filtered_) row = newPosition[row];
  if (showingOnly_) {
    for (auto& row : shownRows_) row = newPosition[row];
    // Rows that are gone leave the list before the flags are set; kGone as a subscript would lie
    // far outside shown_.
    std::erase(shownRows_, kGone);
    shown_.assign(packet_.rows.size(), 0);
    for (std::uint32_t row : shownRows_) shown_[row] = 1;
  }
  if (current != kGone) {
    // The position is passed counted from one. If the row is not presented, cursor_ keeps its
    // number.
    const int position = PresentedIndexOf(newPosition[current] + 1);
    if (position >= 0) cursor_ = position;
  }
  notify(TableEvent::DataSetChanged);
}

// Gives -1 for an unknown name, where Field throws.
long DataTable::FindField(std::string_view name) const { return FindFieldIn(packet_.fields, name); }

std::size_t DataTable::Field(std::string_view name) const {
  const long f = FindField(name);
  if (f < 0) fail("Field '" + std::string(name) + "' not found");
  return std::size_t(f);
}

}  // namespace waybook
