/*
 * Turns packet descriptions into the bytes of the binary form. ToBinPacket maps a Datapacket's
 * definitions, parameters, change log and rows to the Bin structures; a test can alter cells
 * there, and Bytes then writes header, field descriptors, table properties and rows in that order.
 * The makers of properties and cells put any length or count prefix into the stored bytes
 * themselves, so Bytes appends them unchanged. Numbers pass through LittleEndian, which keeps the
 * output independent of the host's byte order.
 */
#include "packet_builder.h"

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace waybook::test {
namespace {

// The length takes one byte, so a name must not exceed 255 bytes.
void appendName(std::string& out, const std::string& name) {
  out += char(name.size());
  out += name;
}

void appendProperty(std::string& out, const BinProperty& p) {
  appendName(out, p.name);
  out += LittleEndian(p.type, 4);
  out += p.value;
}

}  // namespace

// Takes the lowest byte first: 0x0102 in 2 bytes gives 02 01. Higher bytes that do not fit the
// count are dropped, and the count must not exceed 8, as the shift would reach the width of the
// value.
std::string LittleEndian(std::uint64_t value, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += char((value >> (8 * i)) & 0xFF);
  return s;
}

BinProperty UInt16Property(const std::string& name, std::uint16_t value) {
  return {name, kTypeUInt2, LittleEndian(value, 2)};
}

// The cast to unsigned keeps the two's complement bits, so -1 is stored as FF FF FF FF.
BinProperty Int32Property(const std::string& name, std::int32_t value) {
  return {name, kTypeInt4, LittleEndian(std::uint32_t(value), 4)};
}

// The length counts the closing NUL: "Text" is stored as 05 00, the four letters and 00.
BinProperty StringProperty(const std::string& name, const std::string& text) {
  return {name, kTypeString2, LittleEndian(text.size() + 1, 2) + text + '\0'};
}

// The prefix counts elements, not bytes: {2, 1} becomes 02 00 00 00, then 02 00 01 00.
BinProperty UInt16ArrayProperty(const std::string& name, const std::vector<std::uint16_t>& v) {
  BinProperty p{name, kTypeUInt16Array, LittleEndian(v.size(), 4)};
  for (auto x : v) p.value += LittleEndian(x, 2);
  return p;
}

BinProperty UInt32ArrayProperty(const std::string& name, const std::vector<std::uint32_t>& v) {
  BinProperty p{name, kTypeUInt32Array, LittleEndian(v.size(), 4)};
  for (auto x : v) p.value += LittleEndian(x, 4);
  return p;
}

// Null and unchanged cells carry no bytes; in a row they exist only as status bits.
BinCell Null() { return {CellState::Null, {}}; }
BinCell NotChanged() { return {CellState::NotChanged, {}}; }
BinCell Raw(std::string bytes) { return {CellState::Value, std::move(bytes)}; }
BinCell I16(std::int16_t v) { return Raw(LittleEndian(std::uint16_t(v), 2)); }
BinCell I32(std::int32_t v) { return Raw(LittleEndian(std::uint32_t(v), 4)); }
BinCell Bool16(bool v) { return Raw(LittleEndian(v ? 1 : 0, 2)); }

BinCell F64(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return Raw(LittleEndian(bits, 8));
}

BinCell Str(const std::string& text, int prefixBytes) {
  // The engine stores an empty string as one NUL.
  const std::string stored = text.empty() ? std::string(1, '\0') : text;
  // The prefix is taken from the stored form, so empty text with a 1-byte prefix becomes 01 00.
  return Raw(LittleEndian(stored.size(), prefixBytes) + stored);
}

BinCell Blob(const std::string& bytes) { return Raw(LittleEndian(bytes.size(), 4) + bytes); }

std::string BinPacket::Bytes() const {
  std::string meta;
  for (const auto& f : fields) {
    appendName(meta, f.name);
    meta += LittleEndian(f.type, 4);
    meta += LittleEndian(f.attributes, 2);
    meta += LittleEndian(f.properties.size(), 2);
    for (const auto& p : f.properties) appendProperty(meta, p);
  }
  meta += LittleEndian(properties.size(), 2);
  for (const auto& p : properties) appendProperty(meta, p);

  // The header is 24 bytes: 4 + 2 + 2 + 4 + 2 + 4 + 4 + 2. The metadata must be complete before
  // this sum, because the header that precedes it holds the offset.
  const std::size_t dataOffset = 24 + meta.size();
  std::string out = "\x96\x19\xE0\xBD";
  out += LittleEndian(1, 2);  // version 1.0
  out += LittleEndian(0, 2);
  out += LittleEndian(24, 4);
  out += LittleEndian(fields.size(), 2);
  out += LittleEndian(rows.size(), 4);
  // The offset field has two bytes. Up to 65535 it is written with the word 3 before it; from
  // 65536 on the word is 1 and the offset 0, so the start of the rows then follows only from
  // walking the metadata.
  out += LittleEndian(dataOffset <= 0xFFFF ? 3 : 1, 4);
  out += LittleEndian(dataOffset <= 0xFFFF ? dataOffset : 0, 2);
  out += meta;

  // Two bits per field, rounded up to whole bytes: 4 fields need one byte, 5 need two.
  const std::size_t statusBytes = (fields.size() + 3) / 4;
  for (const auto& row : rows) {
    // Cells belong to fields by position alone, so a missing cell would shift the meaning of the
    // bytes after it.
    if (row.cells.size() != fields.size()) throw std::logic_error("row and fields differ");
    out += char(row.status);
    std::string status(statusBytes, '\0');
    std::string values;
    for (std::size_t f = 0; f < row.cells.size(); ++f) {
      const BinCell& c = row.cells[f];
      const int bits = c.state == CellState::Null ? 1 : c.state == CellState::NotChanged ? 2 : 0;
      // The first field of a byte takes its lowest bits: for a null field 5, 1 << 2 goes into byte
      // 1.
      status[f / 4] = char(status[f / 4] | bits << (f % 4 * 2));
      if (c.state == CellState::Value) values += c.bytes;
    }
    out += status;
    out += values;
  }
  return out;
}

// Fields are converted first because the row loop picks each cell's encoding from the type word
// chosen here. A field type outside the list throws.
BinPacket ToBinPacket(const Datapacket& packet) {
  BinPacket bin;
  for (const auto& def : packet.fields) {
    BinField f{def.name, 0, std::uint16_t(def.readOnly ? kAttrReadOnly : 0), {}};
    const std::string& t = def.fieldType;
    if (t == "i2") {
      f.type = kTypeInt2;
    } else if (t == "i4") {
      f.type = kTypeInt4;
    } else if (t == "boolean") {
      f.type = kTypeBool2;
    } else if (t == "r8") {
      f.type = kTypeFloat8;
    } else if (t == "string") {
      f.type = def.width >= 255 ? kTypeString2 : kTypeString1;
    } else if (t == "bin.hex") {
      f.type = kTypeBlob;
    } else {
      throw std::logic_error("no binary type for " + t);
    }
    if (def.width > 0) f.properties.push_back(UInt16Property("WIDTH", std::uint16_t(def.width)));
    if (!def.subType.empty()) f.properties.push_back(StringProperty("SUBTYPE", def.subType));
    bin.fields.push_back(std::move(f));
  }
  for (const auto& p : packet.params) {
    // The value is a list of numbers parted by blanks: "2 1" becomes the array {2, 1}.
    if (p.name == "DEFAULT_ORDER" || p.name == "PRIMARY_KEY") {
      std::vector<std::uint16_t> v;
      std::istringstream in(p.value);
      for (unsigned x; in >> x;) v.push_back(std::uint16_t(x));
      bin.properties.push_back(UInt16ArrayProperty(p.name, v));
    } else if (p.name == "LCID") {
      bin.properties.push_back(Int32Property(p.name, std::stoi(p.value)));
    } else {
      bin.properties.push_back(StringProperty(p.name, p.value));
    }
  }
  if (!packet.changeLog.empty()) {
    std::vector<std::uint32_t> log;
    // Each entry is flattened to three numbers, so the array's count is three times the number of
    // changes: 6 changes give 18.
    for (const auto& e : packet.changeLog) log.insert(log.end(), {e.row, e.previous, e.action});
    bin.properties.push_back(UInt32ArrayProperty("CHANGE_LOG", log));
  }
  if (packet.autoIncValue) {
    bin.properties.push_back(Int32Property("AUTOINCVALUE", std::int32_t(*packet.autoIncValue)));
  }
  for (const auto& row : packet.rows) {
    BinRow r{row.status, {}};
    for (std::size_t f = 0; f < packet.fields.size(); ++f) {
      const BinField& bf = bin.fields[f];
      if (row.record.IsNull(f)) {
        r.cells.push_back(Null());
      } else if (bf.type == kTypeInt2) {
        r.cells.push_back(I16(std::int16_t(row.record.Int(f))));
      } else if (bf.type == kTypeInt4) {
        r.cells.push_back(I32(std::int32_t(row.record.Int(f))));
      } else if (bf.type == kTypeBool2) {
        r.cells.push_back(Bool16(row.record.Bool(f)));
      } else if (bf.type == kTypeFloat8) {
        r.cells.push_back(F64(row.record.Float(f)));
      } else if (bf.type == kTypeBlob) {
        r.cells.push_back(Blob(std::string(row.record.Raw(f))));
      } else {
        // The prefix size has to match the field's type word, or a reader would take the length
        // from the wrong bytes.
        r.cells.push_back(Str(std::string(row.record.Raw(f)), bf.type == kTypeString2 ? 2 : 1));
      }
    }
    bin.rows.push_back(std::move(r));
  }
  return bin;
}

}  // namespace waybook::test
