#pragma once
// Putting imported marks into a marks table, and the whole import of a set
// of files: read them all, then add every mark as a new record of one
// category, like marks added in the grid. All or nothing: an error or a
// cancel leaves the table and the icon folder as they were.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database/table/data_table.h"
#include "import/imported_mark.h"

namespace waybook {

// Called with the work done so far and the whole; returning false cancels.
using ImportProgress = std::function<bool(std::size_t done, std::size_t total)>;

struct TImportOptions {
  // Leave out the marks the category holds already (see marks_already_there.h).
  bool SkipMarksAlreadyThere = false;
  // Told, with the marks added so far and the whole, every few thousand
  // marks while they go into the table; that step cannot be cancelled.
  std::function<void(std::size_t added, std::size_t total)> Adding = {};
};

struct TImportSummary {
  bool Cancelled = false;             // the progress callback said stop: nothing was imported
  std::size_t Imported = 0;           // marks added to the table
  std::size_t AlreadyThere = 0;       // marks left out as the category holds them already
  std::vector<std::string> Warnings;  // UTF-8, in file order
  // The categories made for the files (ImportFilesIntoNewCategories), in
  // table text, in file order.
  std::vector<std::string> NewCategories;
};

// Adds every mark of the results as a new record of `marks`, in the order of
// their names (the records of equal names in file order), which is the order
// the table shows them in anyway; ids are given in that order:
// "id" from the table's autoincrement, "name", "descr", "picname" (null when
// empty), "lonlatarr" as stored 80-bit points, the bounds "lonL", "latT",
// "LonR", "LatB", "visible" true and "categoryid" the given id; "scale1",
// "scale2", "color1" and "color2" stay null, as for a record added in the grid.
// First the icons of the results are written into `iconFolder` (see
// IconFilesWrite, which may change the marks' "picname"). The table must be
// open; an edit in progress is posted first. Every check that could fail
// runs before the first record is added (short of memory running out), so
// an Error leaves the table as it was. The records are pending changes;
// nothing is saved. The display of the table is suspended meanwhile and
// refreshed once. Returns the count.
std::size_t InsertImportedMarks(DataTable& marks, std::int64_t categoryId,
                                std::vector<TImportResult>& results,
                                const std::filesystem::path& iconFolder,
                                const TImportOptions& options = {});
// The same with the marks of each result going into a category of their own:
// `categoryIds` holds one id per result.
std::size_t InsertImportedMarks(DataTable& marks, const std::vector<std::int64_t>& categoryIds,
                                std::vector<TImportResult>& results,
                                const std::filesystem::path& iconFolder,
                                const TImportOptions& options = {});

// Reads every file (ReadImportFile), then, with SkipMarksAlreadyThere, leaves
// out the marks the category holds already (DropMarksAlreadyThere: the table
// must present that category's marks, as it does when the category is
// current), then inserts the others with InsertImportedMarks. `progress` is
// asked before each file, every 50 ms while a file is read (on a thread of
// its own: the caller's thread only waits and asks) and after each file is
// read, with done = files read and total = the number of files; a cancel
// while a file is read takes effect when that file is read. Once every file
// is read the marks go into the table without asking again. On any error
// nothing is imported and the Error is thrown; its message names the file.
TImportSummary ImportFiles(DataTable& marks, std::int64_t categoryId,
                           const std::vector<std::filesystem::path>& files,
                           const std::filesystem::path& iconFolder,
                           const ImportProgress& progress = {}, const TImportOptions& options = {});

// As ImportFiles, but the marks of each file go into a new category named
// after the file (its name without the extension, cut to the width of the
// categories' name field), visible, added to `cats` once every file was
// read; marks already there are not looked for, as the categories are new.
// A cancel or an error adds no category.
TImportSummary ImportFilesIntoNewCategories(DataTable& cats, DataTable& marks,
                                            const std::vector<std::filesystem::path>& files,
                                            const std::filesystem::path& iconFolder,
                                            const ImportProgress& progress = {},
                                            const TImportOptions& options = {});

// The name of the category ImportFilesIntoNewCategories makes for a file, in
// table text (before it is cut to the field's width).
std::string CategoryNameForFile(const std::filesystem::path& file);

// The report of an import in UTF-8, as the window and the batch run give it:
//   Imported 5 marks from 2 files into "Trips"
// followed by " (3 already there, skipped)" when marks were left out.
// `category` is the category's name in UTF-8.
std::string ImportReportText(const TImportSummary& summary, std::size_t files,
                             std::string_view category);

}  // namespace waybook
