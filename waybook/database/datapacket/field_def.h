#pragma once
// Field definitions of a datapacket table.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace waybook {

// How a field's value is held in memory.
enum class FieldKind : std::uint8_t {
  Integer,  // i1..i8, ui1..ui8: a 64-bit signed integer
  Boolean,
  Float,    // r4, r8, r10: a double
  Text,     // string, and bin.hex with SUBTYPE "Text": 8-bit text
  Bytes,    // bin.hex with any other SUBTYPE: raw bytes, Base64 in XML
  Verbatim  // every other type (dates, times, BCD...): the value text of the XML form
};

struct FieldDef {
  std::string name;       // the field name ("fieldname" when given, else "attrname")
  std::string attrName;   // the ROW attribute that holds the value
  std::string fieldType;  // "i4", "string", "bin.hex", ...
  std::string subType;    // "Autoinc", "Text", "Binary", ... or empty
  int width = 0;          // "WIDTH", 0 when absent
  bool readOnly = false;
  bool required = false;
  bool hidden = false;
  bool linkField = false;
  FieldKind kind = FieldKind::Verbatim;
  // The FIELD element's attributes as loaded, in their order; written back unchanged.
  std::vector<std::pair<std::string, std::string>> xmlAttributes;

  bool IsAutoInc() const { return fieldType == "i4" && subType == "Autoinc"; }
};

// Derives kind, name, flags and width from xmlAttributes. Throws Error on a
// definition the engine cannot hold (no name, unknown or nested type).
void InterpretFieldDef(FieldDef& def);

// Builds a definition from its parts, attributes in the order the engine
// writes them: attrname, fieldtype, flags, WIDTH, SUBTYPE.
FieldDef MakeFieldDef(const std::string& name, const std::string& fieldType, int width = 0,
                      const std::string& subType = {}, bool readOnly = false);

// The engine's name of a field's data type, as used in type mismatch messages
// ("AutoInc", "String", "Integer", "Memo", "Blob", ...).
std::string FieldTypeName(const FieldDef& def);

// Integer range of an integer field type ("i2": -32768..32767).
std::pair<std::int64_t, std::int64_t> IntegerRange(const std::string& fieldType);

}  // namespace waybook
