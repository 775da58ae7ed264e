/*
 * Looks up fixed save-dialog settings for an export format and builds the text that reports how
 * many objects were exported.
 */
#include "export/export_scope.h"

#include "database/datapacket/message_text.h"

namespace waybook {

// The reference points to a static constant, so it stays valid for the whole run. The filters are
// only marked for translation here and come back as the source text.
const TExportPreset& ExportPreset(TExportFormat format) {
  static constexpr TExportPreset kKml{
      ".kml", "waybook.kml",
      QT_TRANSLATE_NOOP("waybook", "Track Files ( *.kml)|*.kml|All Files (*.* )|*.*")};
  static constexpr TExportPreset kKmz{
      ".kmz", "waybook.kmz",
      QT_TRANSLATE_NOOP("waybook", "Track Files ( *.kmz)|*.kmz|All Files (*.* )|*.*")};
  static constexpr TExportPreset kWpt{
      ".wpt", "waybook.wpt",
      QT_TRANSLATE_NOOP("waybook", "Track Files ( *.wpt)|*.wpt|All Files (*.* )|*.*")};
  static constexpr TExportPreset kMp{
      ".mp", "waybook.mp",
      QT_TRANSLATE_NOOP("waybook", "Map Files ( *.mp)|*.mp|All Files (*.* )|*.*")};
  static constexpr TExportPreset kGpx{
      ".gpx", "waybook.gpx",
      QT_TRANSLATE_NOOP("waybook", "GPS Exchange Files ( *.gpx)|*.gpx|All Files (*.* )|*.*")};
  switch (format) {
    case TExportFormat::efKml:
      return kKml;
    case TExportFormat::efKmz:
      return kKmz;
    case TExportFormat::efWpt:
      return kWpt;
    case TExportFormat::efGpx:
      return kGpx;
    // Leaves the switch for the return below it, which also gives a value outside the enumerators
    // a preset.
    case TExportFormat::efMp:
      break;
  }
  return kMp;
}

std::string ExportCountText(int count) {
  return CountMessage(QT_TRANSLATE_N_NOOP("waybook", "Exported %n objects"), count);
}

}  // namespace waybook
