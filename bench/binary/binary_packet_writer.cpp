/*
 * Builds the field descriptors and table properties in one string first, because the header in
 * front of them has to give the offset at which the rows start. Each field gets one type word,
 * written to its descriptor and kept, and the row loop picks the encoding of every value from that
 * word alone. The put helpers only append, so the order of the calls is the byte layout. A failure
 * throws, and the caller gets no partial packet.
 */
#include "binary_packet_writer.h"

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace waybook::bench {
namespace {

// The low 16 bits of a type word are a size in bytes: of the value itself, of the length prefix
// when kVarying is set, or of one element when kArray is set. A string of width 20 becomes
// 0x00490001.
constexpr std::uint32_t kInt = 0x00010000, kUInt = 0x00020000, kBool = 0x00030000;
constexpr std::uint32_t kFloat = 0x00040000, kZString = 0x00090000, kBytes = 0x000B0000;
constexpr std::uint32_t kVarying = 0x00400000, kArray = 0x00800000;

// Appends the low byte first on any host and drops the bits above the requested bytes, so 0x0102
// in 2 bytes gives 02 01. Negative numbers rely on this cut: -1 in 4 bytes gives FF FF FF FF.
void put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

// The length has a single byte, hence the limit of 255.
void putName(std::string& out, const std::string& name) {
  if (name.empty() || name.size() > 255) throw std::runtime_error("bad name '" + name + "'");
  out += char(name.size());
  out += name;
}

void putStringProperty(std::string& out, const std::string& name, const std::string& text) {
  putName(out, name);
  put(out, kZString | kVarying | 2, 4);
  // The length counts the closing NUL, so "ab" is written with length 3. Row values are different:
  // their NUL is added just for an empty string.
  put(out, text.size() + 1, 2);
  out += text;
  out += '\0';
}

void putIntProperty(std::string& out, const std::string& name, std::int64_t value) {
  putName(out, name);
  put(out, kInt | 4, 4);
  put(out, std::uint64_t(value), 4);
}

void putArrayProperty(std::string& out, const std::string& name, int elementSize,
                      const std::vector<std::uint32_t>& values) {
  putName(out, name);
  put(out, kUInt | kArray | std::uint32_t(elementSize), 4);
  // This counts elements, not bytes: two change log entries give 6.
  put(out, values.size(), 4);
  for (auto v : values) put(out, v, elementSize);
}

// Names must match exactly. The digits in the name become the size, so "ui2" gives 0x00020002.
std::uint32_t typeWord(const FieldDef& def) {
  const std::string& t = def.fieldType;
  const auto sized = [](std::uint32_t code, const std::string& digits) {
    return code | std::uint32_t(std::stoul(digits));
  };
  if (t == "i1" || t == "i2" || t == "i4" || t == "i8") return sized(kInt, t.substr(1));
  if (t == "ui1" || t == "ui2" || t == "ui4" || t == "ui8") return sized(kUInt, t.substr(2));
  if (t == "boolean") return kBool | 2;
  if (t == "r8") return kFloat | 8;
  // The engine takes a 2-byte length prefix from 255 characters up.
  if (t == "string") return kZString | kVarying | (def.width >= 255 ? 2 : 1);
  if (t == "bin.hex") return kBytes | kVarying | 4;
  throw std::runtime_error("no binary form for the type " + t + " of field " + def.name);
}

}  // namespace

std::string WriteBinaryDatapacket(const Datapacket& packet) {
  std::vector<std::uint32_t> types;
  std::string meta;
  for (const FieldDef& def : packet.fields) {
    types.push_back(typeWord(def));
    putName(meta, def.name);
    put(meta, types.back(), 4);
    put(meta,
        (def.hidden ? 1 : 0) | (def.readOnly ? 2 : 0) | (def.required ? 4 : 0) |
            (def.linkField ? 8 : 0),
        2);
    // Has to equal the number of properties the two conditions below write, or a reader loses its
    // place in the descriptors.
    put(meta, (def.width > 0 ? 1 : 0) + (def.subType.empty() ? 0 : 1), 2);
    if (def.width > 0) {
      putName(meta, "WIDTH");
      put(meta, kUInt | 2, 4);
      put(meta, std::uint64_t(def.width), 2);
    }
    if (!def.subType.empty()) putStringProperty(meta, "SUBTYPE", def.subType);
  }
  // Written ahead of the properties, so a property added below must be counted here too.
  const std::size_t propertyCount =
      packet.params.size() + (packet.autoIncValue ? 1 : 0) + (packet.changeLog.empty() ? 0 : 1);
  put(meta, propertyCount, 2);
  for (const TableParam& p : packet.params) {
    if (p.name == "DEFAULT_ORDER" || p.name == "PRIMARY_KEY") {
      std::vector<std::uint32_t> v;
      std::istringstream in(p.value);
      for (std::uint32_t x; in >> x;) v.push_back(x);
      putArrayProperty(meta, p.name, 2, v);
    } else if (p.name == "LCID") {
      putIntProperty(meta, p.name, std::stoll(p.value));
    } else {
      putStringProperty(meta, p.name, p.value);
    }
  }
  if (!packet.changeLog.empty()) {
    std::vector<std::uint32_t> v;
    for (const auto& e : packet.changeLog) v.insert(v.end(), {e.row, e.previous, e.action});
    putArrayProperty(meta, "CHANGE_LOG", 4, v);
  }
  if (packet.autoIncValue) putIntProperty(meta, "AUTOINCVALUE", *packet.autoIncValue);

  std::string out = "\x96\x19\xE0\xBD";
  // 24 is the sum of the header fields written below: 4 + 2 + 2 + 4 + 2 + 4 + 4 + 2.
  const std::size_t dataOffset = 24 + meta.size();
  put(out, 1, 2);  // version 1.0
  put(out, 0, 2);
  put(out, 24, 4);
  put(out, packet.fields.size(), 2);
  put(out, packet.rows.size(), 4);
  // The offset field has 16 bits. With 70,000 bytes of meta the offset would be 70,024, so the
  // word is 1 instead of 3 and the offset is left 0.
  put(out, dataOffset <= 0xFFFF ? 3 : 1, 4);
  put(out, dataOffset <= 0xFFFF ? dataOffset : 0, 2);
  out += meta;

  const std::size_t n = packet.fields.size();
  // Four fields share a byte, rounded up: 5 fields take 2 bytes. The buffer is reused, so it is
  // cleared for each row.
  std::string status((n + 3) / 4, '\0');
  for (const PacketRow& row : packet.rows) {
    out += char(row.status);
    std::fill(status.begin(), status.end(), '\0');
    for (std::size_t f = 0; f < n; ++f) {
      // An empty BLOB is read as null: store it as null.
      const bool null =
          row.record.IsNull(f) ||
          ((types[f] & 0xFFFF) == 4 && (types[f] & kVarying) && row.record.Raw(f).empty());
      // Field 5 lands in byte 1 at bit 2, which adds 4 to that byte.
      if (null) status[f / 4] = char(status[f / 4] | 1 << (f % 4 * 2));
    }
    out += status;
    for (std::size_t f = 0; f < n; ++f) {
      // A null has no bytes in the row; its status bit is the sole trace of it.
      if (status[f / 4] >> (f % 4 * 2) & 1) continue;
      const std::uint32_t type = types[f];
      const unsigned size = type & 0xFFFF;
      if (type & kVarying) {
        const std::string_view bytes = row.record.Raw(f);
        // The engine stores an empty string as one NUL.
        const std::size_t length = bytes.empty() && size < 4 ? 1 : bytes.size();
        // One prefix byte holds lengths up to 255 and two hold up to 65,535. A longer value would
        // get a cut prefix, and everything after it would be misread.
        if (size < 4 && length >= (std::size_t{1} << (8 * size))) {
          throw std::runtime_error("a value of field " + packet.fields[f].name + " is too long");
        }
        put(out, length, int(size));
        if (bytes.empty() && size < 4) {
          out += '\0';
        } else {
          out += bytes;
        }
      } else if ((type & 0x003F0000) == kFloat) {
        const double v = row.record.Float(f);
        std::uint64_t bits;
        // Copies the bit pattern, not the number, so that put can write it low byte first.
        std::memcpy(&bits, &v, sizeof bits);
        put(out, bits, 8);
      } else if ((type & 0x003F0000) == kBool) {
        put(out, row.record.Bool(f) ? 1 : 0, int(size));
      } else {
        put(out, std::uint64_t(row.record.Int(f)), int(size));
      }
    }
  }
  return out;
}

}  // namespace waybook::bench
