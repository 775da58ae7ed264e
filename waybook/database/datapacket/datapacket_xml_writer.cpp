#include <numeric>

#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/value_text.h"

namespace waybook {
namespace {

void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendEscaped(out, value);
  out += '"';
}

void appendValue(std::string& out, const FieldDef& def, const Record& record, std::size_t f) {
  out += ' ';
  out += def.attrName;
  out += "=\"";
  switch (def.kind) {
    case FieldKind::Integer:
      AppendInteger(out, record.Int(f));
      break;
    case FieldKind::Boolean:
      out += record.Bool(f) ? "TRUE" : "FALSE";
      break;
    case FieldKind::Float:
      AppendFloat(out, record.Float(f));
      break;
    case FieldKind::Bytes:
      AppendBase64(out, record.Raw(f));
      break;
    case FieldKind::Text:
    case FieldKind::Verbatim:
      AppendEscaped(out, record.Raw(f));
      break;
  }
  out += '"';
}

void appendRow(std::string& out, const Datapacket& packet, const PacketRow& row, bool withState) {
  out += "<ROW";
  if (withState && row.status != 0) {
    out += " RowState=\"";
    AppendInteger(out, row.status);
    out += '"';
  }
  for (std::size_t f = 0; f < packet.fields.size(); ++f) {
    if (!row.record.IsNull(f)) appendValue(out, packet.fields[f], row.record, f);
  }
  out += "/>";
}

}  // namespace

namespace {

// Writes the packet into `out`; with a sink, hands `out` over whenever it
// has grown past a megabyte and at the end.
void writePacket(std::string& out, const Datapacket& packet, XmlWriteMode mode,
                 const std::function<void(std::string_view)>* sink) {
  constexpr std::size_t kPiece = 1u << 20;
  auto flush = [&](bool last) {
    if (sink && (last || out.size() >= kPiece)) {
      (*sink)(out);
      out.clear();
    }
  };
  const bool withChanges = mode == XmlWriteMode::WithChanges;
  out += kXmlDeclaration;
  out += "  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
  for (const auto& def : packet.fields) {
    out += "<FIELD";
    for (const auto& [name, value] : def.xmlAttributes) appendAttribute(out, name, value);
    out += "/>";
  }
  out += "</FIELDS><PARAMS";
  if (packet.autoIncValue) {
    out += " AUTOINCVALUE=\"";
    AppendInteger(out, *packet.autoIncValue);
    out += '"';
  }
  for (const auto& param : packet.params) appendAttribute(out, param.name, param.value);
  if (withChanges && !packet.changeLog.empty()) {
    out += " CHANGE_LOG=\"";
    bool first = true;
    for (const auto& e : packet.changeLog) {
      for (std::uint32_t v : {e.row, e.previous, e.action}) {
        if (!first) out += ' ';
        first = false;
        AppendInteger(out, v);
      }
    }
    out += '"';
  }
  out += "/></METADATA><ROWDATA>";
  if (withChanges) {
    for (const auto& row : packet.rows) {
      appendRow(out, packet, row, true);
      flush(false);
    }
  } else {
    for (std::uint32_t i : MergedRowOrder(packet)) {
      appendRow(out, packet, packet.rows[i], false);
      flush(false);
    }
  }
  out += "</ROWDATA></DATAPACKET>";
  flush(true);
}

}  // namespace

void AppendXmlDatapacket(std::string& out, const Datapacket& packet, XmlWriteMode mode) {
  writePacket(out, packet, mode, nullptr);
}

void WriteXmlDatapacket(const Datapacket& packet, XmlWriteMode mode,
                        const std::function<void(std::string_view)>& sink) {
  std::string piece;
  piece.reserve((1u << 20) + (64u << 10));
  writePacket(piece, packet, mode, &sink);
}

}  // namespace waybook
