#pragma once
// What an export visits, the formats, the save dialog's presets and the
// count report's text.

#include <string>
#include <string_view>

namespace waybook {

enum class TExportScope {
  esVisible,   // every mark of every category whose "visible" field is true
  esCategory,  // every mark of the current category
  esSelected,  // the rows selected in the marks grid, in grid order
};

enum class TExportFormat { efKml, efKmz, efWpt, efMp, efGpx };

// What the save dialog proposes for a format; the window sets these every
// time just before the dialog opens.
struct TExportPreset {
  std::string_view DefaultExt;  // with its dot: ".kml"
  std::string_view FileName;
  std::string_view Filter;  // description|pattern pairs, "|"-separated
};

const TExportPreset& ExportPreset(TExportFormat format);

// "Exported " + count + " objects", also for one object or none.
std::string ExportCountText(int count);

}  // namespace waybook
