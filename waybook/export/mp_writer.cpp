/*
 * Turns one mark into a Polish-format section: the shape of its points picks the frame, the points
 * become the Data0 text and the type codes supply the type line.
 */
#include "export/mp_writer.h"

#include "database/project/mark_geometry.h"
#include "export/export_text.h"

namespace waybook {

std::string_view TrimControlsAndSpaces(std::string_view text) {
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

void AppendMpObject(std::string& out, const TMarkInfo& mark, const TTypeCodes& codes) {
  const TMarkShape shape = MarkShape(mark.Points);
  if (shape == TMarkShape::msNone) return;
  std::string coordinates;
  if (shape == TMarkShape::msPoint) {
    const TMarkPoint& first = mark.Points.front();
    AppendTemplate(coordinates, kMpCoordinate, {first.Lat, first.Lon});
    AppendTemplate(out, kMpPoint,
                   {coordinates, MpTypeLine(codes, mark.PicName),
                    TemplateArg::OneLine(TrimControlsAndSpaces(mark.Name))});
    return;
  }
  // A pair such as "(55.123456,37.123456)" takes 21 bytes, 22 with its comma, so 24 per point
  // usually spares regrowth.
  coordinates.reserve(mark.Points.size() * 24);
  for (const TMarkPoint& point : mark.Points) {
    if (!coordinates.empty()) coordinates.push_back(',');
    AppendTemplate(coordinates, kMpCoordinate, {point.Lat, point.Lon});
  }
  const bool polygon = shape == TMarkShape::msPolygon;
  // Lines and areas look up their type under a fixed name, so PicName has no effect here; their
  // labels also keep outer blanks, unlike a point's.
  AppendTemplate(
      out, polygon ? kMpPolygon : kMpPolyline,
      {coordinates, MpTypeLine(codes, polygon ? kMpPolygonTypeName : kMpPolylineTypeName),
       TemplateArg::OneLine(mark.Name)});
}

}  // namespace waybook
