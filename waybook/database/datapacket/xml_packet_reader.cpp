/*
 * Reads a whole XML datapacket by walking its elements in document order: metadata first, then
 * rows, then two passes over the finished rows. Metadata fixes the field list and builds the
 * per-field lookups, so it has to come before any ROWDATA. The change log arrives with the
 * metadata but names rows by number, so its text is held back until the rows exist. Malformed
 * input ends the read with a ReadFailure that carries a text offset.
 */
#include "database/datapacket/xml_packet_reader.h"

#include "database/datapacket/error.h"
#include "database/datapacket/value_text.h"

namespace waybook::xml_reading {

Datapacket XmlPacketReader::Read() {
  if (scanner_.Next() != Token::StartTag || scanner_.Name() != "DATAPACKET") {
    throw ReadFailure{kMismatchInDatapacket, scanner_.Offset(), "no DATAPACKET element"};
  }
  if (scanner_.SelfClosing()) {
    throw ReadFailure{kNoMetaData, scanner_.Offset(), "empty DATAPACKET"};
  }
  bool haveMetadata = false;
  while (nextChild()) {
    if (scanner_.Name() == "METADATA") {
      // More fields after rows were read would leave those rows short of
      // values for them.
      if (haveMetadata) {
        throw ReadFailure{kMismatchInDatapacket, scanner_.Offset(), "a second METADATA element"};
      }
      readMetadata();
      haveMetadata = true;
    } else if (scanner_.Name() == "ROWDATA") {
      if (!haveMetadata) {
        throw ReadFailure{kNoMetaData, scanner_.Offset(), "ROWDATA before METADATA"};
      }
      readRowData();
    } else {
      scanner_.SkipElement();
    }
  }
  if (!haveMetadata) throw ReadFailure{kNoMetaData, scanner_.Offset(), "no METADATA element"};
  // The order matters: the blob pass follows the links that the change log pass stores in the
  // packet.
  resolveChangeLog();
  resolveUnchangedBlobs();
  // A member is not moved implicitly on return, so without the move the packet would be copied.
  // The reader is spent afterwards.
  return std::move(packet_);
}

// The caller must consume a child up to its end before calling again; otherwise the child's end
// tag would be taken for the parent's and end the loop early.
bool XmlPacketReader::nextChild() {
  const Token t = scanner_.Next();
  if (t == Token::End) {
    throw ReadFailure{kMismatchInDatapacket, scanner_.Offset(), "unexpected end of data"};
  }
  return t == Token::StartTag;
}

void XmlPacketReader::readMetadata() {
  if (scanner_.SelfClosing()) {
    throw ReadFailure{kNoMetaData, scanner_.Offset(), "no field definitions"};
  }
  bool haveFields = false;
  while (nextChild()) {
    if (scanner_.Name() == "FIELDS") {
      readFields();
      haveFields = true;
    } else if (scanner_.Name() == "PARAMS") {
      // Only the attributes of PARAMS are used, so the element itself still has to be skipped,
      // whereas readFields consumes its own.
      readParams();
      scanner_.SkipElement();
    } else {
      scanner_.SkipElement();
    }
  }
  if (!haveFields || packet_.fields.empty()) {
    throw ReadFailure{kNoMetaData, scanner_.Offset(), "no field definitions"};
  }
  // Built once all children are read, so the lookups cover every field, even from several FIELDS
  // elements.
  prepareFieldLookup();
}

void XmlPacketReader::readFields() {
  if (scanner_.SelfClosing()) return;
  while (nextChild()) {
    if (scanner_.Name() != "FIELD") {
      scanner_.SkipElement();
      continue;
    }
    FieldDef def;
    for (const auto& attr : scanner_.Attributes()) {
      std::string value;
      unescape(value, attr.rawValue);
      def.xmlAttributes.emplace_back(std::string(attr.name), std::move(value));
    }
    const std::size_t at = scanner_.Offset();
    try {
      InterpretFieldDef(def);
    } catch (const Error& e) {
      throw ReadFailure{kMismatchInDatapacket, at, e.what()};
    }
    packet_.fields.push_back(std::move(def));
    scanner_.SkipElement();
  }
}

void XmlPacketReader::readParams() {
  for (const auto& attr : scanner_.Attributes()) {
    std::string value;
    unescape(value, attr.rawValue);
    if (attr.name == "AUTOINCVALUE") {
      std::int64_t v;
      // An empty value fails here too, since ParseInteger needs at least one digit.
      if (!ParseInteger(value, v)) {
        throw ReadFailure{kMismatchInDatapacket, scanner_.Offset(),
                          "AUTOINCVALUE '" + value + "' is no number"};
      }
      packet_.autoIncValue = v;
    } else if (attr.name == "CHANGE_LOG") {
      changeLogText_ = std::move(value);
      changeLogOffset_ = scanner_.Offset();
    } else {
      packet_.params.push_back({std::string(attr.name), std::move(value)});
    }
  }
}

void XmlPacketReader::prepareFieldLookup() {
  fieldByAttr_.clear();
  // The vectors filled here are parallel to packet_.fields. When two fields share an attribute
  // name, emplace keeps the first one's index in the map.
  for (std::size_t i = 0; i < packet_.fields.size(); ++i) {
    fieldByAttr_.emplace(packet_.fields[i].attrName, i);
  }
  rowStateIsField_ = fieldByAttr_.count("RowState") > 0;
  fieldNames_.clear();
  for (const FieldDef& def : packet_.fields) {
    fieldNames_.push_back({def.attrName, NameWord(def.attrName)});
  }
  integerRanges_.clear();
  for (const FieldDef& def : packet_.fields) integerRanges_.push_back(IntegerRange(def.fieldType));
  builder_.Resize(packet_.fields.size());
  seen_.assign(packet_.fields.size(), false);
}

void XmlPacketReader::unescape(std::string& out, std::string_view raw) {
  try {
    AppendUnescaped(out, raw);
  } catch (const XmlSyntaxError& e) {
    throw ReadFailure{kMismatchInDatapacket, scanner_.Offset(), e.reason};
  }
}

void XmlPacketReader::resolveChangeLog() {
  if (changeLogText_.empty()) return;
  std::vector<std::uint32_t> numbers;
  std::size_t pos = 0;
  const std::string_view text = changeLogText_;
  // Only spaces and tabs separate numbers; a line feed would stay inside a number and be refused.
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos >= text.size()) break;
    std::size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    std::int64_t v;
    if (!ParseInteger(text.substr(pos, end - pos), v) || v < 0 || v > 0xFFFFFFFFLL) {
      throw ReadFailure{kMismatchInDatapacket, changeLogOffset_, "CHANGE_LOG holds no numbers"};
    }
    numbers.push_back(static_cast<std::uint32_t>(v));
    pos = end;
  }
  if (numbers.size() % 3 != 0) {
    throw ReadFailure{kMismatchInDatapacket, changeLogOffset_,
                      "CHANGE_LOG is not a list of triples"};
  }
  const std::size_t rows = packet_.rows.size();
  for (std::size_t i = 0; i < numbers.size(); i += 3) {
    const ChangeEntry e{numbers[i], numbers[i + 1], numbers[i + 2]};
    // Row numbers count from 1, and a previous of 0 means no earlier version. With 3 rows, row 3
    // with previous 1 passes, while row 4 is refused. The later pass indexes by these numbers
    // without checking them again.
    if (e.row == 0 || e.row > rows || e.previous > rows) {
      throw ReadFailure{kMismatchInDatapacket, changeLogOffset_,
                        "CHANGE_LOG names a row that does not exist"};
    }
    packet_.changeLog.push_back(e);
  }
}

void XmlPacketReader::resolveUnchangedBlobs() {
  if (inheritedBlobs_.empty()) return;
  // Indexed from 0 but holding row numbers from 1, with 0 ending a chain. If rows 2 and 3 modify 1
  // and 2, it holds 0, 1, 2. When row 3 lacks a value and row 2 is null as well, the walk goes on
  // to row 1 and copies from there.
  std::vector<std::uint32_t> previous(packet_.rows.size(), 0);
  for (const auto& e : packet_.changeLog) {
    if (e.action == kChangeModify) previous[e.row - 1] = e.previous;
  }
  RecordBuilder builder;
  for (const auto& [row, field] : inheritedBlobs_) {
    std::uint32_t prev = previous[row];
    // The guard stops the walk after as many steps as there are rows, as a log whose rows name
    // each other would otherwise loop forever. If no version has a value, the record stays as it
    // was read.
    for (std::size_t guard = 0; prev != 0 && guard < packet_.rows.size(); ++guard) {
      const Record& source = packet_.rows[prev - 1].record;
      if (!source.IsNull(field)) {
        // Packed records have no room to grow, so the row is unpacked, given the value and packed
        // anew with its own bytes.
        builder.Load(packet_.rows[row].record);
        builder.SetRaw(field, source.Raw(field));
        packet_.rows[row].record = builder.Build();
        break;
      }
      prev = previous[prev - 1];
    }
  }
}

}  // namespace waybook::xml_reading
