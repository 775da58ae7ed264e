#pragma once
// The export driver: walks the marks of a scope, lets a writer make each
// mark's text and writes it at once into the format's frame in the file (or
// the KMZ's deflate stream). The window owns one exporter per project window and
// supplies the save dialog, the selection of the marks grid and the paths.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/project/mark_info.h"
#include "database/table/data_table.h"
#include "export/export_scope.h"
#include "export/export_text.h"
#include "export/mp_writer.h"
#include "export/type_codes.h"
#include "export/used_icons.h"
#include "export/wpt_writer.h"
#include "memory/huge_page_region.h"

namespace waybook {

struct ExportSettings {
  std::string wptSiteLine{kDefaultWptSiteLine};  // waypoint header line 4
  std::string mpCopyright{kDefaultMpCopyright};  // "<name>,<year>" after "Copyright="
};

// Called now and then during a pass with the marks passed so far and the
// whole (both counted over the marks the scope looks at, a skipped
// category's marks included); returning false cancels the export.
using ExportProgress = std::function<bool(std::size_t done, std::size_t total)>;

struct ExportContext {
  DataTable& cats;   // ordered by "name;id"
  DataTable& marks;  // the detail of `cats`, ordered by "categoryid;scale1;name"
  // The project folder; the icon index is "../MarksIcons/Icons.ini" from here.
  std::filesystem::path projectDir;
  // The program's folder; icons are read from its "MarksIcons" folder.
  std::filesystem::path exeDir;
  // The rows selected in the marks grid, in grid order (esSelected).
  std::function<std::vector<DataTable::Bookmark>()> selectedMarks;
  // Shows the save dialog with the format's preset; "" when cancelled.
  std::function<std::string(TExportFormat)> askExportFileName;
  ExportSettings settings;
  // Asked every few hundred marks; empty: the pass runs to its end.
  ExportProgress progress = {};
};

class MarksExporter {
 public:
  // A writer handles the current row of the marks table.
  using TMarkWriter = void (MarksExporter::*)();

  explicit MarksExporter(ExportContext context) : context_(std::move(context)) {}

  ExportContext& Context() { return context_; }

  // Each export asks for a file name when `fileName` is empty and stops
  // without a pass when none is given. Errors are thrown as Error. An
  // export the progress callback cancels writes nothing (its temporary file
  // is removed, a file already at the target stays as it was), puts the
  // cursors back where they stood and counts as not done (Cancelled()).
  void ExportKml(TExportScope scope, std::string fileName);
  void ExportKmz(TExportScope scope, std::string fileName);
  void ExportWpt(TExportScope scope, std::string fileName);
  void ExportMp(TExportScope scope, std::string fileName);
  void ExportGpx(TExportScope scope, std::string fileName);

  // Resets the pass state and calls the writer once per mark of the scope,
  // with that mark as the marks table's current row. The cursors stay where
  // the pass leaves them.
  void ForEachMarkInScope(TExportScope scope, TMarkWriter writer);

  void WriteKmlPlacemark();
  void WriteWptLine();
  void WriteMpObject();
  // Waypoints go to the export text, tracks to their own buffer.
  void WriteGpxObject();

  void LoadTypeCodes();
  std::string MpTypeLine(std::string_view name) const;
  std::filesystem::path IconIndexFile() const;
  std::filesystem::path IconFolder() const;

  // The count report ("Exported N objects"), or nothing when the export that
  // ran last got no file name. When marks were left out for points that are
  // no coordinates, it ends with "; K marks left out (points that are not
  // valid coordinates)".
  std::optional<std::string> ShowExportCount() const;
  // What the export that ran last left out, one UTF-8 message each: a mark
  // with a point that is not finite or lies outside -180..180, -90..90
  // (named), an icon that is not packed into a KMZ archive (named, with the
  // reason).
  const std::vector<std::string>& Warnings() const { return warnings_; }
  int LeftOutCount() const { return leftOut_; }

  std::string_view ExportText() const { return FExportText.View(); }
  int ExportCount() const { return FExportCount; }
  const std::vector<std::string>& UsedIcons() const { return FUsedIcons.Names(); }
  bool ExportDone() const { return FExportDone; }
  // The export that ran last was cancelled through the progress callback.
  bool Cancelled() const { return cancelled_; }
  bool KmzMode() const { return FKmzMode; }
  const TTypeCodes& TypeCodes() const { return FTypeCodes; }

 private:
  // Skeleton steps 1 and 2: the file name, asked for when empty.
  std::string TargetFileName(TExportFormat format, std::string fileName);
  void SetKmzMode(bool kmz);
  // Runs an export's steps; a cancel thrown by the pass ends them with
  // nothing written and the cursors back where they stood.
  template <typename Steps>
  void cancellable(Steps&& steps);
  // Tells the progress callback how far the pass has got, every few hundred
  // marks; throws the cancel when it says stop.
  void passed(std::size_t marks);
  // The marks table's current mark, read into a buffer reused for every mark.
  const TMarkInfo& CurrentMark();
  // False, with a warning naming the mark, when one of its points is not a
  // finite longitude and latitude within range: such a mark is left out.
  bool HasValidPoints(const TMarkInfo& mark);
  // Hands the mark's text on: to the document being written, else to
  // FExportText.
  void EmitMarkText();
  // Writes the frame through the file step to `out`, running the pass where
  // the marks' text stands and writing the GPX tracks where they stand.
  void StreamPass(TExportScope scope, TMarkWriter writer, std::string_view frame,
                  std::initializer_list<TemplateArg> args,
                  const std::function<void(std::string_view)>& out);
  // StreamPass into the file `fileName`, replaced only when all went well.
  void WriteDocument(const std::string& fileName, TExportScope scope, TMarkWriter writer,
                     std::string_view frame, std::initializer_list<TemplateArg> args);

  ExportContext context_;
  HugePageBuffer FExportText;
  std::string markText_;  // one mark's text, appended to FExportText
  // Within a pass, the marks' field positions, looked up once.
  std::optional<TMarkFields> markFields_;
  // Where the marks' text goes instead of FExportText while a document is
  // written.
  std::function<void(std::string_view)> markSink_;
  TMarkInfo mark_;
  int FExportCount = 0;
  int leftOut_ = 0;
  std::vector<std::string> warnings_;
  TUsedIcons FUsedIcons;
  bool FExportDone = false;
  bool FKmzMode = false;
  bool cancelled_ = false;
  std::size_t passDone_ = 0;   // marks passed in this pass, skipped ones included
  std::size_t passTotal_ = 0;  // the marks the pass looks at
  std::size_t passTold_ = 0;   // passDone_ when the callback was last asked
  TTypeCodes FTypeCodes;
  std::string iconPrefix_;    // what a KML point puts before its icon name
  HugePageBuffer gpxTracks_;  // the tracks of a GPX export, after its waypoints
  std::string trackText_;     // one mark's track
};

}  // namespace waybook
