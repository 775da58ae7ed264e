#pragma once
// The recovery journal of a window's unsaved edits: every change the window
// makes to its two tables is appended to a file under the user's state
// folder ($XDG_STATE_HOME/waybook, by default ~/.local/state/waybook), named
// for the project folder, so that a kill, a crash or a logout loses nothing.
// The journal holds only what changed since the tables were last opened or
// saved; a save removes it. The next open of the project finds it and may
// replay it (journal_replay.h).
//
// The file: a header frame naming the project folder, then one frame per
// entry. A frame is its payload's length (u32), the payload's CRC-32 and the
// payload; a torn or damaged frame ends what is read. A window holds an
// exclusive lock on its journal while it writes, so that a journal found
// unlocked belongs to no living window.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "database/datapacket/file_io.h"
#include "database/table/data_table.h"

namespace waybook {

struct JournalChange {
  bool marks = true;  // of the marks table, else of the categories table
  RecordChange::Kind kind = RecordChange::Kind::Modify;
  Record before;  // empty for an insert
  Record after;   // empty for a delete
};

struct JournalEntry {
  enum class Type : std::uint8_t { Step = 1, Renumbering = 2 };
  Type type = Type::Step;
  std::string name;  // what the step did, UTF-8 ("edit of "Ford"")
  std::vector<JournalChange> changes;
};

// $XDG_STATE_HOME/waybook, or ~/.local/state/waybook.
std::filesystem::path JournalFolder();

// Writes one window's journal. Nothing is written until the first entry.
class JournalWriter {
 public:
  explicit JournalWriter(std::filesystem::path folder = JournalFolder());
  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  // From now on the entries are those of this project folder (ending with a
  // separator). An earlier journal of this writer is left as it is.
  void Start(const std::string& projectDir);
  // Appends an entry: written at once, so that it survives the process;
  // on disk after Flush. Throws Error naming the file.
  void Append(const JournalEntry& entry);
  // Replaces the journal `file` (one found for this project) with these
  // entries, written and flushed before the old file goes, and continues
  // in it.
  void TakeOver(const std::filesystem::path& file, const std::vector<JournalEntry>& entries);
  // Flushes what was appended to the disk.
  void Flush();
  // Removes the journal: its changes were saved or dropped.
  void Discard();
  bool HasFile() const { return fd_ >= 0; }
  const std::filesystem::path& File() const { return file_; }

 private:
  void create();
  void close();

  std::filesystem::path folder_;
  std::string projectDir_;
  std::filesystem::path file_;
  int fd_ = -1;  // open and locked while the journal has a file
  bool dirty_ = false;
};

struct FoundJournal {
  std::filesystem::path file;
  std::int64_t modifiedSeconds = 0;  // since the epoch
};

// The journals of a project folder that no living window writes, newest first.
std::vector<FoundJournal> FindJournals(const std::string& projectDir,
                                       const std::filesystem::path& folder = JournalFolder());

struct JournalContents {
  std::string projectDir;
  std::vector<JournalEntry> entries;
  bool damaged = false;  // a frame was torn or damaged: what followed it is lost
};

// Reads a journal. Throws Error naming the file when it cannot be read or
// is no journal.
JournalContents ReadJournal(const std::filesystem::path& file);

}  // namespace waybook
