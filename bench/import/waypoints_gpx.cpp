/*
 * Builds GPX text in a string and passes it to one file writer in pieces of about 1 MiB, so the
 * string stays near that size whatever the count.
 */
#include "waypoints_gpx.h"

#include <cstdio>
#include <string>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/file_io.h"
#include "random_source.h"

namespace waybook::bench {

void WriteWaypointsGpx(const std::filesystem::path& file, long count) {
  generator::RandomSource random(11);
  AtomicFileWrite out(file);
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  for (long i = 0; i < count; ++i) {
    // The longest result, with latitude -80.0000000 and longitude -179.0000000, takes 42
    // characters, so it fits.
    char coords[96];
    std::snprintf(coords, sizeof coords, "<wpt lat=\"%.7f\" lon=\"%.7f\">", random.Uniform(-80, 80),
                  random.Uniform(-179, 179));
    text += coords;
    // Elevation wraps: waypoint 2999 gets 2999, waypoint 3000 gets 0.
    text += "<ele>" + std::to_string(i % 3000) + "</ele><name>" +
            Cp1251ToUtf8("\xD2\xEE\xF7\xEA\xE0 ") + std::to_string(i) +
            "</name><desc>Camp &amp; water, " + std::to_string(i * 7) +
            " m from the road</desc><sym>camp</sym></wpt>\n";
    if (text.size() > (1 << 20)) {
      out.Append(text);
      text.clear();
    }
  }
  // Goes out with whatever the loop left unwritten; a count of 0 gives just header and closing
  // tag.
  text += "</gpx>\n";
  out.Append(text);
  out.Commit();
}

}  // namespace waybook::bench
