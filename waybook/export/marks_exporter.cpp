/*
 * Exports marks to KML, KMZ, WPT, MP and GPX. An Export method settles the file name and runs a
 * pass inside cancellable: StreamPass writes the format's frame and, at the place of the marks,
 * ForEachMarkInScope moves through the tables and calls the format's writer. The writer reads the
 * mark at the cursor through CurrentMark, skips or counts it, and hands its text to EmitMarkText
 * for the output. Counters, used icons, warnings and text buffers are members shared by these
 * steps, so an exporter can run only one export at a time.
 */
#include "export/marks_exporter.h"

#include <cmath>
#include <cstdio>
#include <system_error>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "database/project/mark_info.h"
#include "export/export_text.h"
#include "export/file_step.h"
#include "export/gpx_writer.h"
#include "export/kml_writer.h"
#include "export/kmz_archive.h"
#include "export/parallel_deflate.h"

namespace waybook {
namespace {

// Stand-ins for the marks' text and the GPX tracks in a frame, known by
// their address.
constexpr std::string_view kMarksText = "<marks>";
constexpr std::string_view kTracksText = "<tracks>";

// How many marks pass between two questions to the progress callback: a
// question costs about as much as a mark or two, a pass of 200,000 marks
// asks about 800 times.
constexpr std::size_t kProgressStep = 256;

// Thrown through the pass when the progress callback says stop.
struct PassCancelled {};

// The cursors of both tables as they stood, put back on a cancel.
class CursorPlaces {
 public:
  CursorPlaces(DataTable& cats, DataTable& marks)
      : cats_(cats), marks_(marks), cat_(bookmarkOf(cats)), mark_(bookmarkOf(marks)) {}
  void Restore() {
    // The categories go first: moving them can change which marks the other table shows, so the
    // mark's place is set last.
    if (cat_ != DataTable::kNoBookmark) cats_.GotoBookmark(cat_);
    if (mark_ != DataTable::kNoBookmark) marks_.GotoBookmark(mark_);
  }

 private:
  static DataTable::Bookmark bookmarkOf(const DataTable& table) {
    return table.Active() && !table.IsEmpty() ? table.GetBookmark() : DataTable::kNoBookmark;
  }
  DataTable& cats_;
  DataTable& marks_;
  DataTable::Bookmark cat_;
  DataTable::Bookmark mark_;
};

}  // namespace

// Starts an export's state. The callback is asked only when no name is given; an empty result
// means that nothing is exported, and the callers return at once. FExportDone is set to true in
// advance here, and cancellable takes it back on a cancel.
std::string MarksExporter::TargetFileName(TExportFormat format, std::string fileName) {
  if (fileName.empty() && context_.askExportFileName) {
    fileName = context_.askExportFileName(format);
  }
  FExportDone = !fileName.empty();
  cancelled_ = false;
  warnings_.clear();
  return fileName;
}

// The writer gets no argument: it finds its mark at the cursor of the marks table. Counts and used
// icons are reset first and so describe the latest pass only, while warnings_ is cleared in
// TargetFileName.
void MarksExporter::ForEachMarkInScope(TExportScope scope, TMarkWriter writer) {
  FExportText.Clear();
  FExportCount = 0;
  leftOut_ = 0;
  markFields_.reset();  // looked up at the pass's first mark
  FUsedIcons.Clear();
  DataTable& cats = context_.cats;
  DataTable& marks = context_.marks;
  const DisplaySuspension suspended(marks);
  passDone_ = passTold_ = 0;
  const auto eachMark = [&] {
    for (marks.First(); !marks.Eof(); marks.Next()) {
      (this->*writer)();
      passed(1);
    }
  };
  switch (scope) {
    case TExportScope::esVisible:
      passTotal_ = marks.Active() ? marks.IndexOrder().size() : 0;
      // This relies on the marks table showing just the marks of the current category, while
      // passTotal_ counts those of all categories. Marks of hidden categories are reported as
      // passed, so that the two still match.
      for (cats.First(); !cats.Eof(); cats.Next()) {
        marks.First();
        if (cats.AsBoolean(cats.Field("visible"))) {
          eachMark();
        } else {
          passed(std::size_t(marks.RecordCount()));
        }
      }
      break;
    case TExportScope::esCategory:
      passTotal_ = std::size_t(marks.RecordCount());
      eachMark();
      break;
    case TExportScope::esSelected: {
      if (!context_.selectedMarks) break;
      const std::vector<DataTable::Bookmark> selected = context_.selectedMarks();
      passTotal_ = selected.size();
      for (const DataTable::Bookmark bookmark : selected) {
        // A bookmark that leads to no mark is skipped but counts as passed.
        if (marks.GotoBookmark(bookmark)) (this->*writer)();
        passed(1);
      }
      break;
    }
  }
  markFields_.reset();
}

// With 300 hidden marks and then 100 visible ones, the first call brings passDone_ to 300 and asks
// at once; the other 100 stay below the step of 256, so the last report is 300 of 400. The
// callback cannot count on a report of the full total.
void MarksExporter::passed(std::size_t marks) {
  passDone_ += marks;
  if (!context_.progress || passDone_ - passTold_ < kProgressStep) return;
  passTold_ = passDone_;
  if (!context_.progress(passDone_, passTotal_)) throw PassCancelled{};
}

// Runs `steps` and turns a cancel into a normal return; other exceptions go through. The throw
// skips the end of ForEachMarkInScope, so markFields_ is reset here. Callers with work left after
// the pass must look at cancelled_.
template <typename Steps>
void MarksExporter::cancellable(Steps&& steps) {
  CursorPlaces places(context_.cats, context_.marks);
  try {
    steps();
  } catch (const PassCancelled&) {
    markFields_.reset();
    places.Restore();
    FExportDone = false;
    cancelled_ = true;
  }
}

// Reads into the one mark_ that every call uses again, so the reference shows a mark only until
// the next call. The fields are looked up once a pass.
const TMarkInfo& MarksExporter::CurrentMark() {
  if (!markFields_) markFields_.emplace(context_.marks);
  ReadCurrentMark(context_.marks, *markFields_, mark_);
  return mark_;
}

void MarksExporter::SetKmzMode(bool kmz) {
  FKmzMode = kmz;
  if (kmz) {
    // In the archive the icons are stored under their bare names, without a folder.
    iconPrefix_.clear();
    return;
  }
  // A KML document refers to its icons by their absolute paths.
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::absolute(IconFolder(), error);
  iconPrefix_ = KmlIconFolderReference(error ? IconFolder() : folder);
}

// One bad point leaves out the whole mark, with one warning and one count, so the loop stops
// there. A mark without points gives true; the writers deal with that case themselves.
bool MarksExporter::HasValidPoints(const TMarkInfo& mark) {
  for (const TMarkPoint& p : mark.Points) {
    if (std::isfinite(p.Lon) && std::isfinite(p.Lat) && std::fabs(p.Lon) <= 180 &&
        std::fabs(p.Lat) <= 90) {
      continue;
    }
    ++leftOut_;
    char point[64];
    // A point looks like "190.5, 20"; with signs and exponents, two numbers of nine digits still
    // need little more than half of the 64 bytes.
    std::snprintf(point, sizeof point, "%.9g, %.9g", p.Lon, p.Lat);
    warnings_.push_back(
        Message(QT_TRANSLATE_NOOP("waybook",
                                  "The mark \"%1\" is left out: its point (%2) is not a longitude "
                                  "and latitude within -180..180, -90..90"),
                {Cp1251ToUtf8(mark.Name), point}));
    return false;
  }
  return true;
}

void MarksExporter::EmitMarkText() {
  if (markSink_) {
    markSink_(markText_);
  } else {
    FExportText.Append(markText_);
  }
}

// The whole pass over the tables runs inside the template callback, when the frame reaches the
// marks. The GPX frame has the marks before the tracks, so gpxTracks_ is complete when its own
// piece comes.
void MarksExporter::StreamPass(TExportScope scope, TMarkWriter writer, std::string_view frame,
                               std::initializer_list<TemplateArg> args,
                               const std::function<void(std::string_view)>& out) {
  FileStepWriter step(out);
  WriteTemplate(frame, args, [&](std::string_view piece) {
    // Compared by address, so a settings text that happens to read "<marks>" is written as text.
    // This needs WriteTemplate to hand the argument on uncopied.
    if (piece.data() == kMarksText.data()) {
      markSink_ = [&](std::string_view text) { step.Write(text); };
      // The sink refers to the local `step`, so it must be cleared when the pass throws as well.
      const struct SinkReset {
        std::function<void(std::string_view)>& sink;
        ~SinkReset() { sink = nullptr; }
      } reset{markSink_};
      ForEachMarkInScope(scope, writer);
    } else if (piece.data() == kTracksText.data()) {
      step.Write(gpxTracks_.View());
    } else {
      step.Write(piece);
    }
  });
  step.Finish();
}

void MarksExporter::WriteKmlPlacemark() {
  const TMarkInfo& mark = CurrentMark();
  if (mark.Points.empty()) return;  // nothing to place: skipped, not counted
  if (!HasValidPoints(mark)) return;
  ++FExportCount;
  // Comes after the checks, so that a mark left out brings no icon into the archive.
  FUsedIcons.Add(mark.PicName);
  markText_.clear();
  AppendKmlPlacemark(markText_, mark, iconPrefix_);
  EmitMarkText();
}

// Takes invisible marks too, unlike the MP and GPX writers.
void MarksExporter::WriteWptLine() {
  const TMarkInfo& mark = CurrentMark();
  if (mark.Points.empty() || !HasValidPoints(mark)) return;
  ++FExportCount;
  markText_.clear();
  AppendWptLine(markText_, mark);
  EmitMarkText();
}

void MarksExporter::WriteMpObject() {
  const TMarkInfo& mark = CurrentMark();
  if (!mark.Visible || mark.Points.empty() || !HasValidPoints(mark)) return;
  ++FExportCount;
  markText_.clear();
  AppendMpObject(markText_, mark, FTypeCodes);
  EmitMarkText();
}

// Invisible marks are left out, as in the map source.
void MarksExporter::WriteGpxObject() {
  const TMarkInfo& mark = CurrentMark();
  if (!mark.Visible || !HasValidPoints(mark)) return;
  markText_.clear();
  trackText_.clear();
  // A mark without points passes the check above, but gives false here and is not counted.
  if (AppendGpxMark(markText_, trackText_, mark)) ++FExportCount;
  EmitMarkText();
  gpxTracks_.Append(trackText_);
}

// Found from the project: for /w/trip it is /w/trip/../MarksIcons/Icons.ini. The icon images come
// from the program's folder instead, see IconFolder.
std::filesystem::path MarksExporter::IconIndexFile() const {
  return context_.projectDir / ".." / "MarksIcons" / "Icons.ini";
}

std::filesystem::path MarksExporter::IconFolder() const { return context_.exeDir / "MarksIcons"; }

void MarksExporter::LoadTypeCodes() { LoadTypeCodesFromFile(FTypeCodes, IconIndexFile()); }

std::string MarksExporter::MpTypeLine(std::string_view name) const {
  return waybook::MpTypeLine(FTypeCodes, name);
}

void MarksExporter::WriteDocument(const std::string& fileName, TExportScope scope,
                                  TMarkWriter writer, std::string_view frame,
                                  std::initializer_list<TemplateArg> args) {
  ExportFileWriter file(fileName);
  StreamPass(scope, writer, frame, args, [&](std::string_view piece) { file.Write(piece); });
  // Reached only when the whole pass succeeded; a cancel or an error throws past it.
  file.Commit();
}

// Every export writes its document while the marks are read: the text of
// each mark goes through the file step to the file (or the deflate stream)
// at once, so that no document is ever held whole.
void MarksExporter::ExportKml(TExportScope scope, std::string fileName) {
  fileName = TargetFileName(TExportFormat::efKml, std::move(fileName));
  if (fileName.empty()) return;
  SetKmzMode(false);
  cancellable([&] {
    WriteDocument(fileName, scope, &MarksExporter::WriteKmlPlacemark, kKmlDocumentFrame,
                  {TemplateArg::Large(kMarksText)});
  });
}

void MarksExporter::ExportKmz(TExportScope scope, std::string fileName) {
  fileName = TargetFileName(TExportFormat::efKmz, std::move(fileName));
  if (fileName.empty()) return;
  const std::string entryName = KmzDocumentEntryName(fileName);
  SetKmzMode(true);
  DeflateStream deflate;
  // Puts the file name into errors of the deflate stream, which is not given one.
  const auto compressed = [&](auto step) {
    try {
      return step();
    } catch (const Error& e) {
      throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot write file '%1': %2"),
                          {fileName, e.what()}));
    }
  };
  cancellable([&] {
    StreamPass(scope, &MarksExporter::WriteKmlPlacemark, kKmlDocumentFrame,
               {TemplateArg::Large(kMarksText)},
               [&](std::string_view piece) { compressed([&] { deflate.Write(piece); }); });
  });
  // After a cancel neither Finish nor WriteKmzArchive runs, so the target is not written.
  if (cancelled_) return;
  const DeflatedData document = compressed([&] { return deflate.Finish(); });
  WriteKmzArchive(fileName, IconFolder(), FUsedIcons.Names(), entryName, document, &warnings_);
}

// Header lines from the settings are kept to one line without NUL bytes,
// which would end the written file there.
void MarksExporter::ExportWpt(TExportScope scope, std::string fileName) {
  fileName = TargetFileName(TExportFormat::efWpt, std::move(fileName));
  if (fileName.empty()) return;
  cancellable([&] {
    WriteDocument(fileName, scope, &MarksExporter::WriteWptLine, kWptFileFrame,
                  {OneLineText(context_.settings.wptSiteLine), TemplateArg::Large(kMarksText)});
  });
}

void MarksExporter::ExportMp(TExportScope scope, std::string fileName) {
  fileName = TargetFileName(TExportFormat::efMp, std::move(fileName));
  if (fileName.empty()) return;
  // Must come before the pass, which hands FTypeCodes to AppendMpObject for each mark.
  LoadTypeCodes();
  cancellable([&] {
    WriteDocument(fileName, scope, &MarksExporter::WriteMpObject, kMpFileFrame,
                  {OneLineText(context_.settings.mpCopyright), TemplateArg::Large(kMarksText)});
  });
}

// The tracks follow all waypoints: they are kept until the pass ends.
void MarksExporter::ExportGpx(TExportScope scope, std::string fileName) {
  fileName = TargetFileName(TExportFormat::efGpx, std::move(fileName));
  if (fileName.empty()) return;
  gpxTracks_.Clear();
  cancellable([&] {
    WriteDocument(fileName, scope, &MarksExporter::WriteGpxObject, kGpxFileFrame,
                  {TemplateArg::Large(kMarksText), TemplateArg::Large(kTracksText)});
  });
  // Runs after a cancel too, as cancellable then returns normally. After another error it is
  // skipped, and the Clear at the start of the next GPX export drops the old tracks.
  gpxTracks_.Reset();
}

std::optional<std::string> MarksExporter::ShowExportCount() const {
  if (!FExportDone) return std::nullopt;
  std::string text = ExportCountText(FExportCount);
  // With 12 marks written and 2 left out, the text for 12 is followed by the one for 2. Marks
  // skipped for having no points or being invisible are in neither number.
  if (leftOut_ > 0) {
    text +=
        CountMessage(QT_TRANSLATE_N_NOOP(
                         "waybook", "; %n marks left out (points that are not valid coordinates)"),
                     static_cast<long long>(leftOut_));
  }
  return text;
}

}  // namespace waybook
