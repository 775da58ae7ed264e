/*
 * Brings the marks of files into the marks table, under one given category or a new category for
 * each file. The files are read completely before a table is changed, so stopping during the read
 * leaves the tables as they were and is reported through summary.Cancelled. Names are then cut to
 * the field width, marks already there may be dropped, and InsertImportedMarks checks the table,
 * starts the icon files and posts the records in the table's own order. Warnings move to the
 * summary last, once the records are in.
 */
#include "import/marks_import.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "database/table/name_collation.h"
#include "import/icon_files.h"
#include "import/icon_names.h"
#include "import/import_file.h"
#include "import/marks_already_there.h"
#include "import/stored_points.h"

namespace waybook {
namespace {

// The marks table's fields, looked up and checked once.
struct MarkFields {
  explicit MarkFields(const DataTable& marks)
      : name(field(marks, "name", FieldKind::Text)),
        descr(field(marks, "descr", FieldKind::Text)),
        lonlatarr(field(marks, "lonlatarr", FieldKind::Bytes)),
        lonL(field(marks, "lonL", FieldKind::Float)),
        latT(field(marks, "latT", FieldKind::Float)),
        lonR(field(marks, "LonR", FieldKind::Float)),
        latB(field(marks, "LatB", FieldKind::Float)),
        visible(field(marks, "visible", FieldKind::Boolean)),
        picname(field(marks, "picname", FieldKind::Text)),
        categoryid(field(marks, "categoryid", FieldKind::Integer)) {}

  // Checks the kind up front, so that a table of another layout is turned down before a record is
  // added rather than at the first value that does not fit.
  static std::size_t field(const DataTable& marks, const char* name, FieldKind kind) {
    const std::size_t f = marks.Field(name);
    if (marks.FieldAt(f).kind != kind) {
      throw Error(
          Message(QT_TRANSLATE_NOOP("waybook", "%1: the field '%2' cannot hold imported values"),
                  {marks.Name(), name}));
    }
    return f;
  }

  std::size_t name, descr, lonlatarr, lonL, latT, lonR, latB, visible, picname, categoryid;
};

// Looks for things that could stop the adding half-way, before the table is changed: field kinds,
// the range of the category id, the number of rows, the automatic ids and the width for icon
// names. `count` is the total over all results, not that of one category.
void checkTable(DataTable& marks, std::int64_t categoryId, std::size_t count) {
  if (!marks.Active()) throw Error(marks.Name() + ": " + kClosedDataset);
  const MarkFields f(marks);
  const auto [lo, hi] = IntegerRange(marks.FieldAt(f.categoryid).fieldType);
  if (categoryId < lo || categoryId > hi) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "%1: %2 is no category id"),
                        {marks.Name(), std::to_string(categoryId)}));
  }
  if (marks.Packet().rows.size() + count >= 0xFFFFFFFEu) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "%1: too many marks"), {marks.Name()}));
  }
  const std::size_t id = marks.Field("id");
  // The last id handed out would be next + count - 1: with 100 next and 50 marks that is 149,
  // which must not exceed the largest value of the id's type. A packet with no stored value starts
  // at 1.
  if (marks.FieldAt(id).IsAutoInc() &&
      marks.Packet().autoIncValue.value_or(1) + std::int64_t(count) - 1 >
          IntegerRange(marks.FieldAt(id).fieldType).second) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "%1: the automatic ids would run out"),
                        {marks.Name()}));
  }
  const int iconWidth = marks.FieldAt(f.picname).width;
  if (marks.FieldAt(f.picname).fieldType == "string" && iconWidth > 0 &&
      std::size_t(iconWidth) < kIconNameWidth) {
    throw Error(Message(
        QT_TRANSLATE_NOOP("waybook", "%1: the field 'picname' is too narrow for icon names"),
        {marks.Name()}));
  }
}

// Cuts the marks' names to the width of the name field, as storing them
// would, so that marks already there are found by the name they are stored
// under; says in the file's warnings how many were cut.
void cutNamesToWidth(const DataTable& marks, const std::filesystem::path& file,
                     TImportResult& result) {
  if (!marks.Active()) return;
  const long field = marks.FindField("name");
  if (field < 0) return;
  const FieldDef& def = marks.Packet().fields[std::size_t(field)];
  if (def.fieldType != "string" || def.width <= 0) return;
  const std::size_t width = std::size_t(def.width);
  std::size_t cut = 0;
  for (TImportedMark& mark : result.Marks) {
    // The width counts bytes: with 30, a name of 30 stays whole and one of 31 loses its last byte.
    if (mark.Name.size() <= width) continue;
    mark.Name.resize(width);
    ++cut;
  }
  if (cut == 0) return;
  result.Warnings.push_back(
      file.filename().string() + ": " +
      (cut == 1 ? Message(QT_TRANSLATE_NOOP(
                              "waybook",
                              "1 mark name is longer than %1 characters and cut to that width"),
                          {std::to_string(width)})
                : CountMessage(QT_TRANSLATE_N_NOOP("waybook",
                                                   "%n mark names are longer than %1 "
                                                   "characters and cut to that width"),
                               static_cast<long long>(cut), {std::to_string(width)})));
}

// How many marks go into the table between two reports of the adding.
constexpr std::size_t kAddingStep = 4096;

// Every file read, in order, with `progress` asked as ImportFiles says; an
// empty result when it said stop.
std::optional<std::vector<TImportResult>> readFiles(const std::vector<std::filesystem::path>& files,
                                                    const std::filesystem::path& iconFolder,
                                                    const ImportProgress& progress) {
  const auto proceed = [&](std::size_t done) { return !progress || progress(done, files.size()); };
  const IconFolderNames icons(iconFolder);
  std::vector<TImportResult> results;
  results.reserve(files.size());
  for (const std::filesystem::path& file : files) {
    if (!proceed(results.size())) return std::nullopt;
    if (!progress) {
      results.push_back(ReadImportFile(file, icons));
      continue;
    }
    // Read aside, so that the caller's thread can keep its window drawn.
    std::future<TImportResult> read =
        std::async(std::launch::async, [&] { return ReadImportFile(file, icons); });
    // Told on while the read ends after a cancel, so that the caller's
    // window stays drawn.
    bool stop = false;
    // Asks about every 50 ms. Once `stop` is set, a later true from `progress` does not clear it.
    // The task uses `file` and `icons` by reference; should `progress` throw, the future's
    // destructor waits for the task before they go out of scope.
    while (read.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      if (!proceed(results.size())) stop = true;
    }
    TImportResult result = read.get();
    if (stop) return std::nullopt;
    results.push_back(std::move(result));
  }
  // One more question after the last file: with 3 files it reports 3 of 3, and a stop here still
  // drops the lot before a table is touched.
  if (!proceed(results.size())) return std::nullopt;
  return results;
}

// The files read as readFiles reads them, their names cut to the width of
// the marks' field.
std::optional<std::vector<TImportResult>> readFilesForTable(
    const DataTable& marks, const std::vector<std::filesystem::path>& files,
    const std::filesystem::path& iconFolder, const ImportProgress& progress) {
  std::optional<std::vector<TImportResult>> read = readFiles(files, iconFolder, progress);
  if (read) {
    for (std::size_t i = 0; i < read->size(); ++i) cutNamesToWidth(marks, files[i], (*read)[i]);
  }
  return read;
}

// The warnings of every file read, in the files' order, for the report.
void takeWarnings(std::vector<TImportResult>& results, TImportSummary& summary) {
  for (TImportResult& result : results) {
    for (std::string& warning : result.Warnings) summary.Warnings.push_back(std::move(warning));
  }
}

}  // namespace

std::size_t InsertImportedMarks(DataTable& marks, std::int64_t categoryId,
                                std::vector<TImportResult>& results,
                                const std::filesystem::path& iconFolder,
                                const TImportOptions& options) {
  return InsertImportedMarks(marks, std::vector<std::int64_t>(results.size(), categoryId), results,
                             iconFolder, options);
}

std::size_t InsertImportedMarks(DataTable& marks, const std::vector<std::int64_t>& categoryIds,
                                std::vector<TImportResult>& results,
                                const std::filesystem::path& iconFolder,
                                const TImportOptions& options) {
  if (categoryIds.size() != results.size()) {
    throw Error(marks.Name() + ": one category is needed for each imported file");
  }
  std::size_t count = 0;
  for (const TImportResult& result : results) count += result.Marks.size();
  // Done before CheckBrowseMode and the icon files, so a refusal here leaves the table and the
  // icon folder alone.
  for (const std::int64_t categoryId : categoryIds) checkTable(marks, categoryId, count);
  marks.CheckBrowseMode();
  const MarkFields f(marks);
  // Keep() is called on this after the last Post; an exception before that destroys the object
  // without it.
  IconFilesWrite icons(iconFolder, results);

  // The table keeps its records in "categoryid;scale1;name" order and new
  // records follow older ones of the same key. Added in that order, each new
  // record goes right after the one before instead of into the middle, and
  // the order the table shows is the same as for the file order.
  struct Placed {
    std::int64_t categoryId;
    const TImportedMark* mark;
  };
  // Holds pointers into `results`, which must not gain or lose marks until the adding is done.
  std::vector<Placed> order;
  order.reserve(count);
  for (std::size_t i = 0; i < results.size(); ++i) {
    for (const TImportedMark& mark : results[i].Marks) order.push_back({categoryIds[i], &mark});
  }
  // Stable, so that marks of equal category and name stay in file order, as they would if added
  // one after another. With categories 7 and 5 and names B, A in both, the order is 5 A, 5 B, 7 A,
  // 7 B.
  std::stable_sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) {
    if (a.categoryId != b.categoryId) return a.categoryId < b.categoryId;
    return CompareNames(a.mark->Name, b.mark->Name) < 0;
  });

  const DisplaySuspension quiet(marks);
  std::string points;
  std::size_t added = 0;
  for (const auto& [categoryId, mark] : order) {
    // Runs before the record is added: for 10000 marks it reports 0, 4096 and 8192, with no final
    // call at 10000.
    if (options.Adding && added % kAddingStep == 0) options.Adding(added, count);
    ++added;
    marks.Insert();
    marks.SetAsString(f.name, mark->Name);
    if (!mark->Descr.empty()) marks.SetAsString(f.descr, mark->Descr);
    points = EncodeStoredPoints(mark->Points);
    marks.SetBytes(f.lonlatarr, points);
    // The bounding box is stored beside the points and must be derived from the same ones: West,
    // North, East and South go to lonL, latT, lonR and latB.
    const TMarkBounds bounds = MarkBounds(mark->Points);
    marks.SetFloat(f.lonL, bounds.West);
    marks.SetFloat(f.latT, bounds.North);
    marks.SetFloat(f.lonR, bounds.East);
    marks.SetFloat(f.latB, bounds.South);
    marks.SetBoolean(f.visible, true);
    if (!mark->PicName.empty()) marks.SetAsString(f.picname, mark->PicName);
    marks.SetInteger(f.categoryid, categoryId);
    marks.Post();
  }
  icons.Keep();
  return count;
}

TImportSummary ImportFiles(DataTable& marks, std::int64_t categoryId,
                           const std::vector<std::filesystem::path>& files,
                           const std::filesystem::path& iconFolder, const ImportProgress& progress,
                           const TImportOptions& options) {
  TImportSummary summary;
  std::optional<std::vector<TImportResult>> read =
      readFilesForTable(marks, files, iconFolder, progress);
  if (!read) {
    summary.Cancelled = true;
    return summary;
  }
  std::vector<TImportResult>& results = *read;
  // Comes after the names are cut and before the insert, since marks added first would be found as
  // already there. Imported counts what is left: of 12 marks read with 3 dropped, 9 are added.
  if (options.SkipMarksAlreadyThere && marks.Active()) {
    marks.CheckBrowseMode();  // a mark being edited is compared as it is posted
    summary.AlreadyThere = DropMarksAlreadyThere(marks, categoryId, results);
  }
  summary.Imported = InsertImportedMarks(marks, categoryId, results, iconFolder, options);
  takeWarnings(results, summary);
  return summary;
}

std::string CategoryNameForFile(const std::filesystem::path& file) {
  // stem() takes off the last extension alone: "walks.north.kml" gives "walks.north".
  return Utf8ToCp1251(file.stem().string());
}

TImportSummary ImportFilesIntoNewCategories(DataTable& cats, DataTable& marks,
                                            const std::vector<std::filesystem::path>& files,
                                            const std::filesystem::path& iconFolder,
                                            const ImportProgress& progress,
                                            const TImportOptions& options) {
  TImportSummary summary;
  // Asked before the read, so that a closed category table does not cost the reading of the files
  // first.
  if (!cats.Active()) throw Error(cats.Name() + ": " + kClosedDataset);
  std::optional<std::vector<TImportResult>> read =
      readFilesForTable(marks, files, iconFolder, progress);
  if (!read) {
    summary.Cancelled = true;
    return summary;
  }
  std::vector<TImportResult>& results = *read;
  if (!marks.Active()) throw Error(marks.Name() + ": " + kClosedDataset);
  cats.CheckBrowseMode();
  marks.CheckBrowseMode();
  const std::size_t nameField = cats.Field("name");
  const std::size_t visibleField = cats.Field("visible");
  const std::size_t idField = cats.Field("id");
  const int width = cats.FieldAt(nameField).width;
  // `ids` matches `files`, and with it `results`, by index; `made` holds bookmarks of the posted
  // categories, for taking them out again.
  std::vector<std::int64_t> ids;
  std::vector<DataTable::Bookmark> made;
  try {
    // SkipMarksAlreadyThere is not looked at here, since a new category holds no marks to compare
    // with. Two files with the same stem get a category each.
    for (const std::filesystem::path& file : files) {
      std::string name = CategoryNameForFile(file);
      if (width > 0 && name.size() > std::size_t(width)) name.resize(std::size_t(width));
      cats.Insert();
      cats.SetAsString(nameField, name);
      cats.SetBoolean(visibleField, true);
      cats.Post();
      made.push_back(cats.GetBookmark());
      ids.push_back(cats.AsInteger(idField));
      summary.NewCategories.push_back(std::move(name));
    }
    summary.Imported = InsertImportedMarks(marks, ids, results, iconFolder, options);
  } catch (...) {
    // An exception between Insert and Post can leave the table in an edit state, which Cancel ends
    // before the posted categories are deleted, the last one first. The exception then goes on to
    // the caller.
    if (cats.State() != TableState::Browse) cats.Cancel();
    for (auto it = made.rbegin(); it != made.rend(); ++it) cats.DeleteBookmark(*it);
    throw;
  }
  takeWarnings(results, summary);
  return summary;
}

std::string ImportReportText(const TImportSummary& summary, std::size_t files,
                             std::string_view category) {
  // For 9 marks of 2 files with 3 dropped and the category Walks the text is: Imported 9 marks
  // from 2 files into "Walks" (3 already there, skipped). The bracket is left out at zero; `files`
  // is the number passed in, whatever the files gave.
  std::string text =
      Message(QT_TRANSLATE_NOOP("waybook", "Imported %1 marks from %2 files into \"%3\""),
              {std::to_string(summary.Imported), std::to_string(files), category});
  if (summary.AlreadyThere > 0) {
    text += Message(QT_TRANSLATE_NOOP("waybook", " (%1 already there, skipped)"),
                    {std::to_string(summary.AlreadyThere)});
  }
  return text;
}

}  // namespace waybook
