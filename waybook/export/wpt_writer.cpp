#include "export/wpt_writer.h"

#include "export/export_text.h"

namespace waybook {

void AppendWptLine(std::string& out, const TMarkInfo& mark) {
  if (mark.Points.empty()) return;
  const TMarkPoint& first = mark.Points.front();
  AppendTemplate(out, kWptLine,
                 {OneLineText(CommaToSpace(mark.Name)), first.Lat, first.Lon,
                  OneLineText(CommaToSpace(mark.Descr))});
}

}  // namespace waybook
