#include "export/export_scope.h"

namespace waybook {

const TExportPreset& ExportPreset(TExportFormat format) {
  static constexpr TExportPreset kKml{".kml", "waybook.kml",
                                      "Track Files ( *.kml)|*.kml|All Files (*.* )|*.*"};
  static constexpr TExportPreset kKmz{".kmz", "waybook.kmz",
                                      "Track Files ( *.kmz)|*.kmz|All Files (*.* )|*.*"};
  static constexpr TExportPreset kWpt{".wpt", "waybook.wpt",
                                      "Track Files ( *.wpt)|*.wpt|All Files (*.* )|*.*"};
  static constexpr TExportPreset kMp{".mp", "waybook.mp",
                                     "Map Files ( *.mp)|*.mp|All Files (*.* )|*.*"};
  static constexpr TExportPreset kGpx{".gpx", "waybook.gpx",
                                      "GPS Exchange Files ( *.gpx)|*.gpx|All Files (*.* )|*.*"};
  switch (format) {
    case TExportFormat::efKml:
      return kKml;
    case TExportFormat::efKmz:
      return kKmz;
    case TExportFormat::efWpt:
      return kWpt;
    case TExportFormat::efGpx:
      return kGpx;
    case TExportFormat::efMp:
      break;
  }
  return kMp;
}

std::string ExportCountText(int count) { return "Exported " + std::to_string(count) + " objects"; }

}  // namespace waybook
