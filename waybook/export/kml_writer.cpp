#include "export/kml_writer.h"

#include "database/cp1251.h"
#include "database/mark_geometry.h"
#include "export/export_text.h"

namespace waybook {
namespace {

// XML 1.0 allows no control characters but TAB, LF and CR.
bool AllowedInXml(unsigned char byte) {
  return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r';
}

std::string EscapedText(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 8);
  AppendKmlEscapedText(result, text);
  return result;
}

std::string CoordinateList(const TArrayExtended& points) {
  std::string list;
  list.reserve(points.size() * 24);
  for (const TMarkPoint& point : points)
    AppendTemplate(list, kKmlCoordinate, {point.Lon, point.Lat});
  return list;
}

std::string ColorText(std::int32_t color) {
  std::string text;
  AppendColorText(text, color);
  return text;
}

}  // namespace

void AppendKmlEscapedText(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      switch (c) {
        case '&':
          out.append("&amp;");
          break;
        case '<':
          out.append("&lt;");
          break;
        case '>':
          out.append("&gt;");
          break;
        default:
          if (AllowedInXml(byte)) out.push_back(c);
      }
    } else {
      AppendUtf8(out, Cp1251ToUnicode(byte));
    }
  }
}

void AppendKmlCDataText(std::string& out, std::string_view text) {
  static constexpr std::string_view kSplitEnd = "]]]]><![CDATA[>";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == ']' && text.substr(i).starts_with("]]>")) {
      out.append(kSplitEnd);
      i += 2;
    } else if (byte >= 0x80) {
      AppendUtf8(out, Cp1251ToUnicode(byte));
    } else if (AllowedInXml(byte)) {
      out.push_back(static_cast<char>(byte));
    }
  }
}

std::string KmlIconFolderReference(const std::filesystem::path& iconFolder) {
  std::string folder = iconFolder.string();
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  std::string reference;
  if (IsValidUtf8(folder)) {
    for (const char c : folder) {
      switch (c) {
        case '&':
          reference.append("&amp;");
          break;
        case '<':
          reference.append("&lt;");
          break;
        case '>':
          reference.append("&gt;");
          break;
        default:
          if (AllowedInXml(static_cast<unsigned char>(c))) reference.push_back(c);
      }
    }
  } else {
    AppendKmlEscapedText(reference, folder);
  }
  return reference;
}

void AppendKmlPlacemark(std::string& out, const TMarkInfo& mark, std::string_view iconPrefix) {
  const TMarkShape shape = MarkShape(mark.Points);
  if (shape == TMarkShape::msNone) return;
  const std::string name = EscapedText(mark.Name);
  std::string descr;
  descr.reserve(mark.Descr.size());
  AppendKmlCDataText(descr, mark.Descr);
  switch (shape) {
    case TMarkShape::msPoint: {
      std::string icon(iconPrefix);
      AppendKmlEscapedText(icon, mark.PicName);
      const TMarkPoint& first = mark.Points.front();
      AppendTemplate(out, kKmlPointPlacemark, {name, descr, icon, first.Lon, first.Lat});
      break;
    }
    case TMarkShape::msPolyline:
      AppendTemplate(out, kKmlLinePlacemark,
                     {name, descr, ColorText(mark.Color1), CoordinateList(mark.Points)});
      break;
    case TMarkShape::msPolygon:
      AppendTemplate(out, kKmlPolygonPlacemark,
                     {name, descr, ColorText(mark.Color1), ColorText(mark.Color2),
                      CoordinateList(mark.Points)});
      break;
    case TMarkShape::msNone:
      break;
  }
}

}  // namespace waybook
