#pragma once
// Builds binary datapackets byte by byte for tests, after the layout the
// table engine writes: header, field descriptors with properties, table
// properties, rows with a status byte and two status bits per field.

#include <cstdint>
#include <string>
#include <vector>

#include "database/datapacket/datapacket.h"

namespace waybook::test {

// Type words of fields and properties.
inline constexpr std::uint32_t kTypeInt2 = 0x00010002;
inline constexpr std::uint32_t kTypeInt4 = 0x00010004;
inline constexpr std::uint32_t kTypeUInt2 = 0x00020002;
inline constexpr std::uint32_t kTypeBool2 = 0x00030002;
inline constexpr std::uint32_t kTypeFloat8 = 0x00040008;
inline constexpr std::uint32_t kTypeDate = 0x00060004;
inline constexpr std::uint32_t kTypeTime = 0x00070004;
inline constexpr std::uint32_t kTypeTimestamp = 0x00080008;
inline constexpr std::uint32_t kTypeString1 = 0x00490001;  // 1-byte length prefix
inline constexpr std::uint32_t kTypeString2 = 0x00490002;  // 2-byte length prefix
inline constexpr std::uint32_t kTypeBlob = 0x004B0004;     // 4-byte length prefix
inline constexpr std::uint32_t kTypeUInt16Array = 0x00820002;
inline constexpr std::uint32_t kTypeUInt32Array = 0x00820004;

inline constexpr std::uint16_t kAttrReadOnly = 0x0002;

// A property: its value as stored after the type word.
struct BinProperty {
  std::string name;
  std::uint32_t type = 0;
  std::string value;
};

BinProperty UInt16Property(const std::string& name, std::uint16_t value);
BinProperty Int32Property(const std::string& name, std::int32_t value);
BinProperty StringProperty(const std::string& name, const std::string& text);  // NUL included
BinProperty UInt16ArrayProperty(const std::string& name, const std::vector<std::uint16_t>& v);
BinProperty UInt32ArrayProperty(const std::string& name, const std::vector<std::uint32_t>& v);

struct BinField {
  std::string name;
  std::uint32_t type = 0;
  std::uint16_t attributes = 0;
  std::vector<BinProperty> properties;
};

enum class CellState : std::uint8_t { Value, Null, NotChanged };

struct BinCell {
  CellState state = CellState::Null;
  std::string bytes;  // the stored value, length prefix included
};

BinCell Null();
BinCell NotChanged();
BinCell Raw(std::string bytes);
BinCell I16(std::int16_t v);
BinCell I32(std::int32_t v);
BinCell F64(double v);
BinCell Bool16(bool v);
BinCell Str(const std::string& text, int prefixBytes);
BinCell Blob(const std::string& bytes);

struct BinRow {
  std::uint8_t status = 0;
  std::vector<BinCell> cells;
};

struct BinPacket {
  std::vector<BinField> fields;
  std::vector<BinProperty> properties;
  std::vector<BinRow> rows;

  // The packet's bytes; the header names where the rows begin.
  std::string Bytes() const;
};

// Little-endian bytes of a number.
std::string LittleEndian(std::uint64_t value, int bytes);

// The binary form of a packet made of the marks tables' field types (i2, i4,
// boolean, r8, string, bin.hex), with the type words the engine gives them:
// strings of WIDTH 255 and more take a 2-byte length prefix.
BinPacket ToBinPacket(const Datapacket& packet);

}  // namespace waybook::test
