/*
 * Turns one mark into the text of a KML placemark. The mark's shape picks the template; name,
 * description, icon name and colours are converted to strings first, then set into the template
 * and appended to the caller's buffer. Both text converters use one class that looks up each
 * Windows-1251 byte in a 256-entry table: one table with entities for element text, one without
 * for CDATA. The tables are built on first use and only read afterwards.
 */
#include "export/kml_writer.h"

#include <array>

#include "database/datapacket/cp1251.h"
#include "database/project/mark_geometry.h"
#include "export/export_text.h"

namespace waybook {
namespace {

// XML 1.0 allows no control characters but TAB, LF and CR.
bool AllowedInXml(unsigned char byte) {
  return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r';
}

// What every Windows-1251 byte becomes in the document: its UTF-8 bytes, an
// entity, or nothing.
class KmlTextTable {
 public:
  // Every byte is mapped once here, so Append only copies. With `escape` false, "&", "<" and ">"
  // fall through to the last branch and stay as they are. A forbidden byte leaves `text` empty,
  // and its entry of length 0 writes nothing.
  explicit KmlTextTable(bool escape) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text;
      const auto b = static_cast<unsigned char>(byte);
      if (escape && b == '&') {
        text = "&amp;";
      } else if (escape && b == '<') {
        text = "&lt;";
      } else if (escape && b == '>') {
        text = "&gt;";
      } else if (AllowedInXml(b)) {
        AppendUtf8(text, Cp1251ToUnicode(b));
      }
      Entry& entry = entries_[static_cast<std::size_t>(byte)];
      entry.length = static_cast<unsigned char>(text.size());
      text.copy(entry.bytes, text.size());
    }
  }

  // Appends the mapped text; with `splitCDataEnd`, each "]]>" is written so
  // that it closes one CDATA section and opens the next.
  void Append(std::string& out, std::string_view text, bool splitCDataEnd) const {
    static constexpr std::string_view kSplitEnd = "]]]]><![CDATA[>";
    char buffer[1024];
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Leaves room for the longest text one step can write: 1024 - 15 = 1009, so at most 1009
      // bytes are in use and the 15 of kSplitEnd still fit.
      if (used > sizeof buffer - kSplitEnd.size()) {
        out.append(buffer, used);
        used = 0;
      }
      const auto byte = static_cast<unsigned char>(text[i]);
      if (splitCDataEnd && byte == ']' && text.substr(i, 3) == "]]>") {
        kSplitEnd.copy(buffer + used, kSplitEnd.size());
        used += kSplitEnd.size();
        i += 2;
        continue;
      }
      const Entry& entry = entries_[byte];
      for (unsigned k = 0; k < entry.length; ++k) buffer[used++] = entry.bytes[k];
    }
    out.append(buffer, used);
  }

 private:
  struct Entry {
    // The longest entry is "&amp;" with 5 bytes; a Windows-1251 character takes at most 3 in
    // UTF-8. A longer entity needs a larger array, since the constructor copies without a check.
    char bytes[6] = {};
    unsigned char length = 0;
  };
  std::array<Entry, 256> entries_{};
};

std::string EscapedText(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 8);
  AppendKmlEscapedText(result, text);
  return result;
}

std::string CoordinateList(const TArrayExtended& points) {
  std::string list;
  // A pair such as "10.500000,50.250000,0 " takes 22 characters.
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
  static const KmlTextTable table(true);
  table.Append(out, text, false);
}

void AppendKmlCDataText(std::string& out, std::string_view text) {
  static const KmlTextTable table(false);
  table.Append(out, text, true);
}

std::string KmlIconFolderReference(const std::filesystem::path& iconFolder) {
  std::string folder = iconFolder.string();
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  std::string reference;
  // A UTF-8 folder is escaped byte by byte here: bytes from 0x80 up pass AllowedInXml, so
  // multi-byte characters stay whole. The table would read each such byte as a Windows-1251 letter
  // and encode it a second time.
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
