/*
 * Turns the attribute list of a field definition into typed members, and maps type codes to
 * display names and integer bounds. InterpretFieldDef reads xmlAttributes and fills the other
 * members from it. MakeFieldDef builds such a list from separate parts and sends it through
 * InterpretFieldDef, so both ways meet the same checks. FieldTypeName relies on the type, subtype
 * and width set there, while IntegerRange needs only the type code.
 */
#include "database/datapacket/field_def.h"

#include <charconv>
#include <limits>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "database/datapacket/value_text.h"

namespace waybook {
namespace {

// Codes match exactly, case included: "I4" is not an integer here and ends up as Verbatim.
bool isIntegerType(std::string_view t) {
  return t == "i1" || t == "i2" || t == "i4" || t == "i8" || t == "ui1" || t == "ui2" ||
         t == "ui4" || t == "ui8" || t == "int" || t == "uint" || t == "i";
}

}  // namespace

// A member whose attribute is absent keeps the value it came with, so start from a fresh def. A
// throw leaves def partly filled.
void InterpretFieldDef(FieldDef& def) {
  bool haveAttrName = false;
  std::string fieldName;
  // When a key occurs twice, the later value wins. Unknown keys have no effect here but stay in
  // xmlAttributes.
  for (const auto& [key, value] : def.xmlAttributes) {
    if (key == "attrname") {
      def.attrName = value;
      haveAttrName = true;
    } else if (key == "fieldname") {
      fieldName = value;
    } else if (key == "fieldtype") {
      def.fieldType = value;
    } else if (key == "readonly") {
      def.readOnly = EqualsIgnoringAsciiCase(value, "true");
    } else if (key == "required") {
      def.required = EqualsIgnoringAsciiCase(value, "true");
    } else if (key == "hidden") {
      def.hidden = EqualsIgnoringAsciiCase(value, "true");
    } else if (key == "linkfield") {
      def.linkField = EqualsIgnoringAsciiCase(value, "true");
    } else if (EqualsIgnoringAsciiCase(key, "WIDTH")) {
      int width = 0;
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), width);
      // The end pointer check rejects trailing characters such as "20x". An empty or overflowing
      // value sets ec, and "-5" parses but fails the sign test.
      if (ec != std::errc() || ptr != value.data() + value.size() || width < 0) {
        throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Invalid WIDTH '%1' of field '%2'"),
                            {value, def.attrName}));
      }
      def.width = width;
    } else if (EqualsIgnoringAsciiCase(key, "SUBTYPE")) {
      def.subType = value;
    }
  }
  if (!haveAttrName || def.attrName.empty()) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "A field definition has no name (attrname)")));
  }
  // With attrname "A1" and fieldname "Total", name is "Total" while attrName stays "A1". An empty
  // fieldname counts as absent.
  def.name = fieldName.empty() ? def.attrName : fieldName;

  // The kind is chosen after the loop because bin.hex depends on SUBTYPE, which may come later in
  // the list than fieldtype.
  const std::string& t = def.fieldType;
  if (t.empty()) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Field '%1' has no type"), {def.name}));
  } else if (isIntegerType(t)) {
    def.kind = FieldKind::Integer;
  } else if (t == "boolean") {
    def.kind = FieldKind::Boolean;
  } else if (t == "r4" || t == "r8" || t == "r10") {
    def.kind = FieldKind::Float;
  } else if (t == "string" || t == "string.uni") {
    def.kind = FieldKind::Text;
  } else if (t == "bin.hex") {
    // Only the exact subtype "Text" gives text; "Formatted" or an empty subtype gives Bytes.
    def.kind = def.subType == "Text" ? FieldKind::Text : FieldKind::Bytes;
  } else if (t == "nested") {
    throw Error(
        Message(QT_TRANSLATE_NOOP("waybook",
                                  "Field '%1' is a nested table, which this program cannot read"),
                {def.name}));
  } else {
    // No error is raised for an unrecognised code: it is kept as value text, just like "date" or
    // "fixed".
    def.kind = FieldKind::Verbatim;
  }
}

// A width of zero or less is left out rather than rejected. An empty name or type still throws,
// from InterpretFieldDef.
FieldDef MakeFieldDef(const std::string& name, const std::string& fieldType, int width,
                      const std::string& subType, bool readOnly) {
  FieldDef def;
  def.xmlAttributes.emplace_back("attrname", name);
  def.xmlAttributes.emplace_back("fieldtype", fieldType);
  if (readOnly) def.xmlAttributes.emplace_back("readonly", "true");
  if (width > 0) def.xmlAttributes.emplace_back("WIDTH", std::to_string(width));
  if (!subType.empty()) def.xmlAttributes.emplace_back("SUBTYPE", subType);
  InterpretFieldDef(def);
  return def;
}

std::string FieldTypeName(const FieldDef& def) {
  const std::string& t = def.fieldType;
  const std::string& s = def.subType;
  // Must come before the plain "i4" test below, which would otherwise answer "Integer".
  if (t == "i4" && s == "Autoinc") return "AutoInc";
  if (t == "i1") return "ShortInt";
  if (t == "i2") return "SmallInt";
  if (t == "i4" || t == "int" || t == "i") return "Integer";
  if (t == "i8") return "LargeInt";
  if (t == "ui1") return "Byte";
  if (t == "ui2") return "Word";
  if (t == "ui4" || t == "uint") return "LongWord";
  if (t == "ui8") return "LargeUInt";
  if (t == "boolean") return "Boolean";
  if (t == "r4") return "Single";
  if (t == "r8") return s == "Money" ? "Currency" : "Float";
  if (t == "r10") return "Extended";
  if (t == "string") return s == "FixedChar" ? "FixedChar" : "String";
  if (t == "string.uni") return "WideString";
  if (t == "bin.hex") {
    if (s == "Text") return "Memo";
    if (s == "Binary") return "Blob";
    if (s == "Graphics") return "Graphic";
    if (s == "Formatted") return "FmtMemo";
    if (s == "TypedBinary") return "TypedBinary";
    // Without a known subtype the width decides: 16 gives "Bytes", 0 gives "VarBytes".
    return def.width > 0 ? "Bytes" : "VarBytes";
  }
  if (t == "date") return "Date";
  if (t == "time") return "Time";
  if (t == "dateTime") return "DateTime";
  if (t == "fixed") return "BCD";
  if (t == "fixedFMT") return "FMTBcd";
  return t;
}

std::pair<std::int64_t, std::int64_t> IntegerRange(const std::string& t) {
  using L = std::numeric_limits<std::int64_t>;
  if (t == "i1") return {-128, 127};
  if (t == "i2") return {-32768, 32767};
  if (t == "i4" || t == "int" || t == "i") return {-2147483648LL, 2147483647LL};
  if (t == "ui1") return {0, 255};
  if (t == "ui2") return {0, 65535};
  if (t == "ui4" || t == "uint") return {0, 4294967295LL};
  // Values are held as signed 64-bit integers, so the upper bound is 9223372036854775807, not the
  // full unsigned range.
  if (t == "ui8") return {0, L::max()};
  // Reached by "i8" and also by a code that is no integer type; neither is an error.
  return {L::min(), L::max()};
}

}  // namespace waybook
