/*
 * Fills the waypoint line from a mark's first point, so a line or area also yields just one
 * waypoint.
 */
#include "export/wpt_writer.h"

#include "export/export_text.h"

namespace waybook {

void AppendWptLine(std::string& out, const TMarkInfo& mark) {
  if (mark.Points.empty()) return;
  const TMarkPoint& first = mark.Points.front();
  AppendTemplate(out, kWptLine,
                 {TemplateArg::OneLine(mark.Name, true), first.Lat, first.Lon,
                  TemplateArg::OneLine(mark.Descr, true)});
}

}  // namespace waybook
