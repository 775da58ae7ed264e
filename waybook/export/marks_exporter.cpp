#include "export/marks_exporter.h"

#include <system_error>

#include "database/mark_info.h"
#include "export/export_text.h"
#include "export/gpx_writer.h"
#include "export/kml_writer.h"
#include "export/kmz_archive.h"

namespace waybook {
namespace {

std::string FrameDocument(std::string_view frame, std::initializer_list<TemplateArg> args,
                          std::size_t textSize) {
  std::string document;
  document.reserve(frame.size() + textSize + 64);
  AppendTemplate(document, frame, args);
  return document;
}

}  // namespace

std::string MarksExporter::TargetFileName(TExportFormat format, std::string fileName) {
  if (fileName.empty() && context_.askExportFileName) {
    fileName = context_.askExportFileName(format);
  }
  FExportDone = !fileName.empty();
  return fileName;
}

void MarksExporter::ForEachMarkInScope(TExportScope scope, TMarkWriter writer) {
  FExportText.clear();
  FExportCount = 0;
  FUsedIcons.Clear();
  DataTable& cats = context_.cats;
  DataTable& marks = context_.marks;
  const DisplaySuspension suspended(marks);
  const auto eachMark = [&] {
    for (marks.First(); !marks.Eof(); marks.Next()) (this->*writer)();
  };
  switch (scope) {
    case TExportScope::esVisible:
      for (cats.First(); !cats.Eof(); cats.Next()) {
        marks.First();
        if (cats.AsBoolean(cats.Field("visible"))) eachMark();
      }
      break;
    case TExportScope::esCategory:
      eachMark();
      break;
    case TExportScope::esSelected:
      if (!context_.selectedMarks) break;
      for (const DataTable::Bookmark bookmark : context_.selectedMarks()) {
        if (marks.GotoBookmark(bookmark)) (this->*writer)();
      }
      break;
  }
}

void MarksExporter::SetKmzMode(bool kmz) {
  FKmzMode = kmz;
  if (kmz) {
    iconPrefix_.clear();
    return;
  }
  // A KML document refers to its icons by their absolute paths.
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::absolute(IconFolder(), error);
  iconPrefix_ = KmlIconFolderReference(error ? IconFolder() : folder);
}

void MarksExporter::WriteKmlPlacemark() {
  const TMarkInfo mark = ReadCurrentMark(context_.marks);
  if (mark.Points.empty()) return;  // nothing to place: skipped, not counted
  ++FExportCount;
  FUsedIcons.Add(mark.PicName);
  AppendKmlPlacemark(FExportText, mark, iconPrefix_);
}

void MarksExporter::WriteWptLine() {
  const TMarkInfo mark = ReadCurrentMark(context_.marks);
  if (mark.Points.empty()) return;
  ++FExportCount;
  AppendWptLine(FExportText, mark);
}

void MarksExporter::WriteMpObject() {
  const TMarkInfo mark = ReadCurrentMark(context_.marks);
  if (!mark.Visible || mark.Points.empty()) return;
  ++FExportCount;
  AppendMpObject(FExportText, mark, FTypeCodes);
}

// Invisible marks are left out, as in the map source.
void MarksExporter::WriteGpxObject() {
  const TMarkInfo mark = ReadCurrentMark(context_.marks);
  if (!mark.Visible) return;
  if (AppendGpxMark(FExportText, gpxTracks_, mark)) ++FExportCount;
}

std::filesystem::path MarksExporter::IconIndexFile() const {
  return context_.projectDir / ".." / "MarksIcons" / "Icons.ini";
}

std::filesystem::path MarksExporter::IconFolder() const { return context_.exeDir / "MarksIcons"; }

void MarksExporter::LoadTypeCodes() { LoadTypeCodesFromFile(FTypeCodes, IconIndexFile()); }

std::string MarksExporter::MpTypeLine(std::string_view name) const {
  return waybook::MpTypeLine(FTypeCodes, name);
}

std::string MarksExporter::KmlDocument() const {
  return FrameDocument(kKmlDocumentFrame, {FExportText}, FExportText.size());
}

void MarksExporter::ExportKml(TExportScope scope, std::string fileName) {
  fileName = TargetFileName(TExportFormat::efKml, std::move(fileName));
  if (fileName.empty()) return;
  SetKmzMode(false);
  ForEachMarkInScope(scope, &MarksExporter::WriteKmlPlacemark);
  WriteExportFile(fileName, KmlDocument());
}

void MarksExporter::ExportKmz(TExportScope scope, std::string fileName) {
  fileName = TargetFileName(TExportFormat::efKmz, std::move(fileName));
  if (fileName.empty()) return;
  const std::string entryName = KmzDocumentEntryName(fileName);
  SetKmzMode(true);
  ForEachMarkInScope(scope, &MarksExporter::WriteKmlPlacemark);
  WriteKmzArchive(fileName, IconFolder(), FUsedIcons.Names(), entryName,
                  FileStepText(KmlDocument()));
}

void MarksExporter::ExportWpt(TExportScope scope, std::string fileName) {
  fileName = TargetFileName(TExportFormat::efWpt, std::move(fileName));
  if (fileName.empty()) return;
  ForEachMarkInScope(scope, &MarksExporter::WriteWptLine);
  // Header lines from the settings are kept to one line without NUL bytes,
  // which would end the written file there.
  WriteExportFile(fileName, FrameDocument(kWptFileFrame,
                                          {OneLineText(context_.settings.wptSiteLine), FExportText},
                                          FExportText.size()));
}

void MarksExporter::ExportMp(TExportScope scope, std::string fileName) {
  fileName = TargetFileName(TExportFormat::efMp, std::move(fileName));
  if (fileName.empty()) return;
  LoadTypeCodes();
  ForEachMarkInScope(scope, &MarksExporter::WriteMpObject);
  WriteExportFile(fileName, FrameDocument(kMpFileFrame,
                                          {OneLineText(context_.settings.mpCopyright), FExportText},
                                          FExportText.size()));
}

void MarksExporter::ExportGpx(TExportScope scope, std::string fileName) {
  fileName = TargetFileName(TExportFormat::efGpx, std::move(fileName));
  if (fileName.empty()) return;
  gpxTracks_.clear();
  ForEachMarkInScope(scope, &MarksExporter::WriteGpxObject);
  std::string document = FrameDocument(kGpxFileFrame, {FExportText, gpxTracks_},
                                       FExportText.size() + gpxTracks_.size());
  gpxTracks_.clear();
  WriteExportFile(fileName, std::move(document));
}

std::optional<std::string> MarksExporter::ShowExportCount() const {
  if (!FExportDone) return std::nullopt;
  return ExportCountText(FExportCount);
}

}  // namespace waybook
