#include "import/marks_import.h"

#include <algorithm>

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

}  // namespace

std::size_t InsertImportedMarks(DataTable& marks, std::int64_t categoryId,
                                std::vector<TImportResult>& results,
                                const std::filesystem::path& iconFolder) {
  std::size_t count = 0;
  for (const TImportResult& result : results) count += result.Marks.size();
  checkTable(marks, categoryId, count);
  marks.CheckBrowseMode();
  const MarkFields f(marks);
  IconFilesWrite icons(iconFolder, results);

  // The table keeps its records in "categoryid;scale1;name" order and new
  // records follow older ones of the same key. Added in name order, each new
  // record goes right after the one before instead of into the middle, and
  // the order the table shows is the same as for the file order.
  std::vector<const TImportedMark*> order;
  order.reserve(count);
  for (const TImportResult& result : results) {
    for (const TImportedMark& mark : result.Marks) order.push_back(&mark);
  }
  std::stable_sort(order.begin(), order.end(), [](const TImportedMark* a, const TImportedMark* b) {
    return CompareNames(a->Name, b->Name) < 0;
  });

  const DisplaySuspension quiet(marks);
  std::string points;
  for (const TImportedMark* mark : order) {
    marks.Insert();
    marks.SetAsString(f.name, mark->Name);
    if (!mark->Descr.empty()) marks.SetAsString(f.descr, mark->Descr);
    points = EncodeStoredPoints(mark->Points);
    marks.SetBytes(f.lonlatarr, points);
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
  auto proceed = [&](std::size_t done) {
    if (progress && !progress(done, files.size())) summary.Cancelled = true;
    return !summary.Cancelled;
  };
  const IconFolderNames icons(iconFolder);
  std::vector<TImportResult> results;
  results.reserve(files.size());
  for (const std::filesystem::path& file : files) {
    if (!proceed(results.size())) return summary;
    results.push_back(ReadImportFile(file, icons));
  }
  if (!proceed(results.size())) return summary;
  for (std::size_t i = 0; i < results.size(); ++i) cutNamesToWidth(marks, files[i], results[i]);
  if (options.SkipMarksAlreadyThere && marks.Active()) {
    marks.CheckBrowseMode();  // a mark being edited is compared as it is posted
    summary.AlreadyThere = DropMarksAlreadyThere(marks, categoryId, results);
  }
  summary.Imported = InsertImportedMarks(marks, categoryId, results, iconFolder);
  for (TImportResult& result : results) {
    for (std::string& warning : result.Warnings) summary.Warnings.push_back(std::move(warning));
  }
  return summary;
}

std::string ImportReportText(const TImportSummary& summary, std::size_t files,
                             std::string_view category) {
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
