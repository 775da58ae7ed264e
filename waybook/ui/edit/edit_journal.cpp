#include "ui/edit/edit_journal.h"

#include <QUndoStack>

#include <utility>

namespace waybook {
namespace {

// Within this time of a step its entry is on the disk.
constexpr int kFlushMilliseconds = 1000;

}  // namespace

EditJournal::EditJournal(DataTable& cats, DataTable& marks, QUndoStack& stack,
                         std::filesystem::path folder, QObject* parent)
    : QObject(parent), cats_(cats), marks_(marks), stack_(stack), writer_(std::move(folder)) {
  catsChanges_ = cats_.SubscribeChanges([this](const RecordChange& c) { observe(false, c); });
  marksChanges_ = marks_.SubscribeChanges([this](const RecordChange& c) { observe(true, c); });
  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(kFlushMilliseconds);
  connect(&flushTimer_, &QTimer::timeout, this, [this] {
    try {
      writer_.Flush();
    } catch (const std::exception& error) {
      if (errorSink_) errorSink_(error);
    }
  });
}

// What is written stays: the window goes, its unsaved changes do not.
EditJournal::~EditJournal() {
  catsChanges_.Reset();
  marksChanges_.Reset();
  try {
    Flush();
  } catch (const std::exception&) {
    // Nobody is left to tell; the entries were written, only not flushed.
  }
}

void EditJournal::Start(const std::string& projectDir) {
  open_ = JournalEntry();
  writer_.Start(projectDir);
  lastIndex_ = stack_.index();
}

void EditJournal::Discard() {
  open_ = JournalEntry();
  writer_.Discard();
  flushTimer_.stop();
  lastIndex_ = stack_.index();
}

void EditJournal::Flush() {
  CloseEntry();
  flushTimer_.stop();
  writer_.Flush();
}

void EditJournal::RecordRenumbering() {
  CloseEntry();
  JournalEntry entry;
  entry.type = JournalEntry::Type::Renumbering;
  entry.name = "renumbering of the marks";
  append(entry);
}

void EditJournal::BeginReplay() {
  CloseEntry();
  replaying_ = true;
  replayed_.clear();
}

void EditJournal::FinishReplay(const std::filesystem::path& replayed) {
  CloseEntry();
  replaying_ = false;
  // Nothing of it could be applied: there is nothing left to recover.
  if (replayed_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(replayed, ignored);
    return;
  }
  writer_.TakeOver(replayed, std::exchange(replayed_, {}));
  lastIndex_ = stack_.index();
}

// The records are copied out of the table's storage, which a later open or
// merge may free before the entry is written.
void EditJournal::observe(bool marks, const RecordChange& change) {
  open_.changes.push_back(
      {marks, change.kind, change.before.OwnedCopy(), change.after.OwnedCopy()});
  if (!closeQueued_) {
    closeQueued_ = true;
    QTimer::singleShot(0, this, [this] { CloseEntry(); });
  }
}

// The name of the step the history made of these changes, or of the one
// they undid or redid.
QString EditJournal::nameOfEntry() {
  const int index = stack_.index();
  QString name;
  if (index > lastIndex_ && index >= 1) {
    name = stack_.text(index - 1);
  } else if (index < lastIndex_ && index < stack_.count()) {
    name = QStringLiteral("undo of %1").arg(stack_.text(index));
  } else {
    name = QStringLiteral("edit");
  }
  lastIndex_ = index;
  return name;
}

void EditJournal::CloseEntry() {
  closeQueued_ = false;
  if (open_.changes.empty()) return;
  JournalEntry entry = std::exchange(open_, JournalEntry());
  entry.name = nameOfEntry().toStdString();
  append(entry);
}

void EditJournal::append(const JournalEntry& entry) {
  if (replaying_) {
    replayed_.push_back(entry);
    return;
  }
  try {
    writer_.Append(entry);
  } catch (const std::exception& error) {
    if (errorSink_) errorSink_(error);
    return;
  }
  if (!flushTimer_.isActive()) flushTimer_.start();
  // Back where the tables were opened or saved: nothing is left to recover.
  if (entry.type == JournalEntry::Type::Step && cats_.ChangeCount() == 0 &&
      marks_.ChangeCount() == 0) {
    Discard();
  }
}

}  // namespace waybook
