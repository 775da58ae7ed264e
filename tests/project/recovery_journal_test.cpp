// The recovery journal of a window's unsaved edits: written and read back
// whole or up to a torn end, found only when no living window holds it, and
// replayed onto tables that may have changed on disk meanwhile, never onto
// a record that is not the one edited.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "database/project/journal_replay.h"
#include "database/project/marks_tables.h"
#include "database/project/recovery_journal.h"
#include "project_files.h"
#include "table_builders.h"

namespace waybook {
namespace {

using project_test::ReadBytes;
using project_test::TempDir;
using project_test::WriteBytes;

// A categories and a marks table, open on packets built in memory.
struct Tables {
  DataTable cats{"CDCats"};
  DataTable marks{"CDMarks"};
  Tables(const std::vector<test::CatRow>& catRows, const std::vector<test::MarkRow>& markRows) {
    ConfigureCategoriesTable(cats);
    ConfigureMarksTable(marks, cats);
    cats.Open(test::CategoriesPacket(catRows, 10));
    marks.Open(test::MarksPacket(markRows, 100));
  }
  DataTable::Bookmark find(DataTable& table, std::int64_t id) {
    const std::size_t field = table.Field("id");
    for (DataTable::Bookmark b = 1; b <= table.Packet().rows.size(); ++b) {
      if (table.IsCurrent(b) && table.RecordAt(b).Int(field) == id) return b;
    }
    return DataTable::kNoBookmark;
  }
  // Names of the current marks by id, with their category.
  std::map<std::int64_t, std::string> Marks() {
    std::map<std::int64_t, std::string> names;
    for (DataTable::Bookmark b = 1; b <= marks.Packet().rows.size(); ++b) {
      if (!marks.IsCurrent(b)) continue;
      const Record& r = marks.RecordAt(b);
      names[r.Int(marks.Field("id"))] = std::string(r.Raw(marks.Field("name"))) + "@" +
                                        std::to_string(r.Int(marks.Field("categoryid")));
    }
    return names;
  }
  void Rename(DataTable& table, std::int64_t id, const std::string& name) {
    table.EditBookmark(find(table, id));
    table.SetAsString(table.Field("name"), name);
    table.Post();
  }
};

std::vector<test::CatRow> baseCats() { return {{1, "Springs"}, {2, "Fords"}}; }
std::vector<test::MarkRow> baseMarks() {
  return {{11, "A", 1},
          {12, "B", 1},
          {13, "C", 2, 0, std::nullopt, std::nullopt, test::PointRecord(30.5, 60.25)}};
}

// Records what a window does to its tables as journal entries, one per call.
class Recorder {
 public:
  explicit Recorder(Tables& tables) {
    catsHandle_ = tables.cats.SubscribeChanges([this](const RecordChange& c) { add(false, c); });
    marksHandle_ = tables.marks.SubscribeChanges([this](const RecordChange& c) { add(true, c); });
  }
  void Step(const std::string& name) {
    open_.name = name;
    entries.push_back(std::move(open_));
    open_ = JournalEntry();
  }
  std::vector<JournalEntry> entries;

 private:
  void add(bool marks, const RecordChange& c) {
    open_.changes.push_back({marks, c.kind, c.before.OwnedCopy(), c.after.OwnedCopy()});
  }
  JournalEntry open_;
  ChangeObserverHandle catsHandle_;
  ChangeObserverHandle marksHandle_;
};

// The edits of a window: B renamed, A deleted, a mark D added to "Fords",
// a category "Camps" added with a mark E in it.
std::vector<JournalEntry> windowEdits() {
  Tables window(baseCats(), baseMarks());
  Recorder recorder(window);
  window.Rename(window.marks, 12, "B renamed");
  recorder.Step("edit of \"B\"");
  window.marks.DeleteBookmark(window.find(window.marks, 11));
  recorder.Step("delete of \"A\"");
  test::MarkRow d{100, "D", 2};
  window.marks.Restore(test::MarksPacket({d}, 101).rows[0].record);
  recorder.Step("insert of \"D\"");
  window.cats.Restore(test::CategoriesPacket({{10, "Camps"}}, 11).rows[0].record);
  window.marks.Restore(test::MarksPacket({{101, "E", 10}}, 102).rows[0].record);
  recorder.Step("import of 1 marks");
  return recorder.entries;
}

TEST(RecoveryJournal, EntriesComeBackWholeAndATornEndLosesOnlyItself) {
  TempDir state;
  const std::vector<JournalEntry> entries = windowEdits();
  std::filesystem::path file;
  {
    JournalWriter writer(state.path());
    writer.Start("/maps/marksdb/");
    for (const JournalEntry& e : entries) writer.Append(e);
    JournalEntry renumbering;
    renumbering.type = JournalEntry::Type::Renumbering;
    writer.Append(renumbering);
    writer.Flush();
    file = writer.File();
  }
  JournalContents read = ReadJournal(file);
  EXPECT_EQ(read.projectDir, "/maps/marksdb/");
  EXPECT_FALSE(read.damaged);
  ASSERT_EQ(read.entries.size(), entries.size() + 1);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(read.entries[i].name, entries[i].name);
    ASSERT_EQ(read.entries[i].changes.size(), entries[i].changes.size());
    for (std::size_t c = 0; c < entries[i].changes.size(); ++c) {
      EXPECT_EQ(read.entries[i].changes[c].kind, entries[i].changes[c].kind);
      EXPECT_EQ(read.entries[i].changes[c].marks, entries[i].changes[c].marks);
      EXPECT_EQ(read.entries[i].changes[c].before, entries[i].changes[c].before);
      EXPECT_EQ(read.entries[i].changes[c].after, entries[i].changes[c].after);
    }
  }
  EXPECT_EQ(read.entries.back().type, JournalEntry::Type::Renumbering);

  // A kill in the middle of the last write, and a flipped byte in it.
  const std::string bytes = ReadBytes(file);
  for (const std::string& damaged : {bytes.substr(0, bytes.size() - 3),
                                     bytes.substr(0, bytes.size() - 1) + char(bytes.back() ^ 1)}) {
    WriteBytes(file, damaged);
    read = ReadJournal(file);
    EXPECT_TRUE(read.damaged);
    EXPECT_EQ(read.entries.size(), entries.size());
  }
  WriteBytes(file, "not a journal");
  EXPECT_THROW(ReadJournal(file), Error);
}

TEST(RecoveryJournal, FoundOnlyWhenNoWindowHoldsItAndGoneWhenDiscarded) {
  TempDir state;
  JournalEntry step = windowEdits().front();
  auto live = std::make_unique<JournalWriter>(state.path());
  live->Start("/maps/marksdb/");
  EXPECT_FALSE(live->HasFile());  // nothing written before the first step
  live->Append(step);
  EXPECT_EQ(live->File().parent_path(), state.path());
  EXPECT_TRUE(FindJournals("/maps/marksdb/", state.path()).empty());

  // A second window of the same project journals beside the first.
  JournalWriter second(state.path());
  second.Start("/maps/marksdb/");
  second.Append(step);
  EXPECT_NE(second.File(), live->File());
  second.Discard();
  EXPECT_FALSE(std::filesystem::exists(second.File()));

  const std::filesystem::path file = live->File();
  live.reset();  // the window was killed: its journal stays
  const auto found = FindJournals("/maps/marksdb/", state.path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].file, file);
  EXPECT_TRUE(FindJournals("/maps/marksdb2/", state.path()).empty());
  EXPECT_TRUE(FindJournals("/maps/", state.path()).empty());
}

// Replays the window's edits onto the tables as another program left them.
struct ReplayCase {
  const char* what;
  std::function<void(Tables&)> onDisk;
  std::map<std::int64_t, std::string> expected;
  std::vector<std::string> leftOut;
};

TEST(RecoveryJournal, ReplayFindsTheRecordsItEditedOrLeavesTheChangeOut) {
  const std::vector<ReplayCase> cases = {
      {"disk unchanged",
       [](Tables&) {},
       {{12, "B renamed@1"}, {13, "C@2"}, {100, "D@2"}, {101, "E@10"}},
       {}},
      {"marks renumbered elsewhere: found by their content",
       [](Tables& t) {
         t.marks.Open(test::MarksPacket(
             {{0, "A", 1},
              {1, "B", 1},
              {2, "C", 2, 0, std::nullopt, std::nullopt, test::PointRecord(30.5, 60.25)}},
             3));
       },
       {{1, "B renamed@1"}, {2, "C@2"}, {100, "D@2"}, {101, "E@10"}},
       {}},
      {"the ids taken by other records meanwhile: new ids, the marks follow their category",
       [](Tables& t) {
         t.cats.Restore(test::CategoriesPacket({{10, "Other"}}, 11).rows[0].record);
         t.marks.Restore(test::MarksPacket({{100, "Z", 1}}, 101).rows[0].record);
       },
       {{12, "B renamed@1"}, {13, "C@2"}, {100, "Z@1"}, {101, "D@2"}, {102, "E@11"}},
       {}},
      {"the edited mark renamed elsewhere: its edit is left out, never put on a guess",
       [](Tables& t) { t.Rename(t.marks, 12, "B elsewhere"); },
       {{12, "B elsewhere@1"}, {13, "C@2"}, {100, "D@2"}, {101, "E@10"}},
       {"B renamed"}},
      {"two marks alike where the id moved: ambiguous, left out",
       [](Tables& t) {
         t.marks.Open(test::MarksPacket({{0, "A", 1}, {1, "B", 1}, {2, "B", 1}}, 3));
       },
       {{1, "B@1"}, {2, "B@1"}, {100, "D@2"}, {101, "E@10"}},
       {"B renamed"}},
  };
  const std::vector<JournalEntry> entries = windowEdits();
  for (const ReplayCase& c : cases) {
    SCOPED_TRACE(c.what);
    Tables disk(baseCats(), baseMarks());
    c.onDisk(disk);
    disk.cats.MergeChangeLog();
    disk.marks.MergeChangeLog();
    JournalReplay replay(disk.cats, disk.marks);
    for (const JournalEntry& e : entries) replay.Apply(e);
    EXPECT_EQ(disk.Marks(), c.expected);
    EXPECT_EQ(replay.LeftOut(), c.leftOut);
    // Restored changes are pending, as unsaved edits are.
    EXPECT_GT(disk.marks.ChangeCount(), 0);
  }
}

}  // namespace
}  // namespace waybook
