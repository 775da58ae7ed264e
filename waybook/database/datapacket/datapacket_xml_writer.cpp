#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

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

// The text of the rows, written through a pointer into a buffer kept at its
// full size (growing it clears the new part once, not each append); the
// bytes before used() are the text.
class RowText {
 public:
  explicit RowText(std::string& out) : out_(out), used_(out.size()) {}
  // Room for `bytes` more at the end; Done gives back where the writing ended.
  char* Room(std::size_t bytes) {
    if (used_ + bytes > out_.size()) out_.resize(std::max(out_.size() * 2, used_ + bytes));
    return out_.data() + used_;
  }
  void Done(const char* end) { used_ = std::size_t(end - out_.data()); }
  std::string_view Text() const { return {out_.data(), used_}; }
  void Clear() { used_ = 0; }
  // Cuts the string to the text.
  void Finish() { out_.resize(used_); }

 private:
  std::string& out_;
  std::size_t used_;
};

// ' name="' of each field, as its values begin.
std::vector<std::string> valueOpenings(const Datapacket& packet) {
  std::vector<std::string> openings;
  for (const FieldDef& def : packet.fields) openings.push_back(' ' + def.attrName + "=\"");
  return openings;
}

char* put(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

// The most bytes a value of the field can take as text.
std::size_t valueRoom(const FieldDef& def, const Record& record, std::size_t f) {
  switch (def.kind) {
    case FieldKind::Integer:
      return 20;
    case FieldKind::Boolean:
      return 5;
    case FieldKind::Float:
      return kFloatRoom;
    case FieldKind::Bytes:
      return (record.Raw(f).size() + 2) / 3 * 4;
    case FieldKind::Text:
    case FieldKind::Verbatim:
      break;
  }
  return record.Raw(f).size() * 6;
}

char* writeValue(char* to, const FieldDef& def, const Record& record, std::size_t f) {
  switch (def.kind) {
    case FieldKind::Integer:
      return WriteInteger(to, record.Int(f));
    case FieldKind::Boolean:
      return put(to, record.Bool(f) ? "TRUE" : "FALSE");
    case FieldKind::Float:
      return WriteFloat(to, record.Float(f));
    case FieldKind::Bytes:
      return WriteBase64(to, record.Raw(f));
    case FieldKind::Text:
    case FieldKind::Verbatim:
      break;
  }
  return WriteEscaped(to, record.Raw(f));
}

void appendRow(RowText& out, const Datapacket& packet, const std::vector<std::string>& openings,
               const PacketRow& row, bool withState) {
  constexpr std::string_view kState = " RowState=\"";
  std::size_t room = 4 + kState.size() + 20 + 1 + 2;
  for (std::size_t f = 0; f < packet.fields.size(); ++f) {
    if (!row.record.IsNull(f)) {
      room += openings[f].size() + valueRoom(packet.fields[f], row.record, f) + 1;
    }
  }
  char* to = out.Room(room);
  to = put(to, "<ROW");
  if (withState && row.status != 0) {
    to = put(to, kState);
    to = WriteInteger(to, row.status);
    *to++ = '"';
  }
  for (std::size_t f = 0; f < packet.fields.size(); ++f) {
    if (row.record.IsNull(f)) continue;
    to = put(to, openings[f]);
    to = writeValue(to, packet.fields[f], row.record, f);
    *to++ = '"';
  }
  to = put(to, "/>");
  out.Done(to);
}

}  // namespace

namespace {

// Writes the packet into `out`; with a sink, hands `out` over whenever it
// has grown past a megabyte and at the end.
void writePacket(std::string& out, const Datapacket& packet, XmlWriteMode mode,
                 const std::function<void(std::string_view)>* sink) {
  constexpr std::size_t kPiece = 1u << 20;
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
  const std::vector<std::string> openings = valueOpenings(packet);
  RowText text(out);
  const auto appendEach = [&](const PacketRow& row) {
    appendRow(text, packet, openings, row, withChanges);
    if (sink && text.Text().size() >= kPiece) {
      (*sink)(text.Text());
      text.Clear();
    }
  };
  if (withChanges) {
    for (const auto& row : packet.rows) appendEach(row);
  } else {
    for (std::uint32_t i : MergedRowOrder(packet)) appendEach(packet.rows[i]);
  }
  constexpr std::string_view kEnd = "</ROWDATA></DATAPACKET>";
  text.Done(put(text.Room(kEnd.size()), kEnd));
  text.Finish();
  if (sink) {
    (*sink)(out);
    out.clear();
  }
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
