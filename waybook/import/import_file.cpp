/*
 * Picks a reader by the file's extension, gives it the whole content, and then clears icon names
 * that neither the file nor the icon folder can supply.
 */
#include "import/import_file.h"

#include "database/datapacket/error.h"
#include "database/datapacket/file_io.h"
#include "database/datapacket/message_text.h"
#include "database/datapacket/value_text.h"
#include "import/gpx_reader.h"
#include "import/kml_reader.h"
#include "import/kmz_reader.h"
#include "import/wpt_reader.h"

namespace waybook {

TImportResult ReadImportFile(const std::filesystem::path& file, const IconFolderNames& icons) {
  const std::string extension = file.extension().string();
  const std::string source = file.filename().string();
  auto is = [&](const char* wanted) { return EqualsIgnoringAsciiCase(extension, wanted); };
  // An unsupported extension is refused before the file is read. This also leaves ".wpt" as the
  // one case the last branch below can mean.
  if (!is(".kml") && !is(".kmz") && !is(".gpx") && !is(".wpt")) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook",
                                          "%1: files of this kind cannot be imported "
                                          "(.kml, .kmz, .gpx or .wpt)"),
                        {source}));
  }
  std::string bytes = ReadFileBytes(file);
  TImportResult result = is(".kml")   ? ReadKml(std::move(bytes), source)
                         : is(".kmz") ? ReadKmz(bytes, source)
                         : is(".gpx") ? ReadGpx(std::move(bytes), source)
                                      : ReadWpt(bytes, source);
  // Comes last because it needs both the marks and the icons the reader found.
  KeepKnownIcons(result, icons, source);
  return result;
}

}  // namespace waybook
