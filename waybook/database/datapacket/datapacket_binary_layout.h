#pragma once
// The pieces of the binary datapacket's layout: type words, properties, how
// a field's values are stored in a row, and the XML form's names for them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace waybook::binary_layout {

enum TypeCode : unsigned {
  kInt = 1,
  kUInt = 2,
  kBool = 3,
  kFloat = 4,
  kBcd = 5,
  kDate = 6,
  kTime = 7,
  kTimestamp = 8,
  kZString = 9,
  kUnicode = 10,
  kBytes = 11,
  kAdt = 12,
  kArray = 13,
  kEmbeddedTable = 14,
  kRef = 15,
  kFmtBcd = 18,
  kSingle = 27,
};

enum AttributeBits : std::uint16_t {
  kAttrHidden = 0x0001,
  kAttrReadOnly = 0x0002,
  kAttrRequired = 0x0004,
  kAttrLinkField = 0x0008,
};

// The u32 type word of a field or property.
struct TypeWord {
  std::uint32_t raw = 0;

  unsigned Size() const { return raw & 0xFFFF; }
  unsigned Code() const { return (raw >> 16) & 0x3F; }
  bool Varying() const { return (raw & 0x00400000) != 0; }
  bool IsArray() const { return (raw & 0x00800000) != 0; }
  bool Composite() const { return (raw & 0x05000000) != 0; }  // pseudo field or embedded table
};

// One property of a field or of the table, its value undecoded.
struct Property {
  std::string_view name;
  TypeWord type;
  std::string_view value;  // fixed: the value; varying: the bytes after the length; array: elements
  std::uint32_t count = 1;
  std::size_t offset = 0;
};

// How a column's values are stored in a row.
enum class Decode : std::uint8_t {
  Int,
  UInt,
  Bool,
  Float8,
  Float10,
  Single,
  Date,
  Time,
  Timestamp,
  Bcd,
  String,
  Unicode,
  Bytes,
  Blob,
};

struct Column {
  Decode decode = Decode::Int;
  unsigned size = 0;  // fixed size, or the width of the length prefix when varying
  bool varying = false;
};

// "0x" and eight hex digits.
std::string Hex32(std::uint32_t v);
std::string_view StripTrailingNuls(std::string_view s);
// A little-endian number of `bytes` bytes taken as two's complement.
std::int64_t SignExtend(std::uint64_t v, std::size_t bytes);
bool IsIntegerSize(unsigned size);
// An IEEE double from 8 bytes.
double ReadDouble(std::string_view bytes);

// A fixed integer property's value.
std::optional<std::int64_t> PropertyInteger(const Property& p);
// The elements of an integer array property, or nothing for any other type.
std::optional<std::vector<std::int64_t>> PropertyIntegers(const Property& p);
// The text the XML form holds for a property, or nothing when it has none.
std::optional<std::string> PropertyText(const Property& p);

// The XML form's type name and the row layout of a field's type word, or
// nothing when this reader does not know the type.
std::optional<std::pair<const char*, Column>> ColumnOf(TypeWord t);
// What a composite (pseudo or nested) field is, for messages.
const char* CompositeName(TypeWord t);

// Characters that would end or break an attribute name in the XML form.
bool BreaksXmlName(char c);
bool IsXmlName(std::string_view name);
std::string LowerAscii(std::string s);
// The ROW attribute name of a field: the characters the engine replaces
// (blank ( ) # * ! $ % ?) and those that would break the XML form become '_'.
std::string AttrNameOf(std::string_view name);

}  // namespace waybook::binary_layout
