/*
 * Translates the binary packet's type words and property values into what the rest of the program
 * uses. For a field, ColumnOf gives both the XML type name and the way its values lie in a row;
 * for a property, the Property functions give a number, a list or the XML text. The functions keep
 * no state and report an unsuitable type by returning nothing, leaving it to the caller to fail or
 * pass over it.
 */
#include "database/datapacket/datapacket_binary_layout.h"

#include <algorithm>
#include <cstring>

#include "database/datapacket/datapacket_binary_values.h"
#include "database/datapacket/value_text.h"

namespace waybook::binary_layout {

std::string Hex32(std::uint32_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) s += kDigits[(v >> shift) & 0xF];
  return s;
}

// Only NULs at the end go; one in the middle stays. The result is a view of the same bytes.
std::string_view StripTrailingNuls(std::string_view s) {
  while (!s.empty() && s.back() == '\0') s.remove_suffix(1);
  return s;
}

// `bytes` must be at least 1, and `v` must have no bits above that width. For one byte 0xFE: (0xFE
// ^ 0x80) - 0x80 = 0x7E - 0x80 = -2.
std::int64_t SignExtend(std::uint64_t v, std::size_t bytes) {
  if (bytes >= 8) return static_cast<std::int64_t>(v);
  const unsigned bits = unsigned(bytes * 8);
  const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
  return static_cast<std::int64_t>((v ^ sign) - sign);
}

bool IsIntegerSize(unsigned size) { return size == 1 || size == 2 || size == 4 || size == 8; }

// Copied rather than cast, because values in the packet are not aligned. The view must hold at
// least 8 bytes.
double ReadDouble(std::string_view bytes) {
  double v;
  std::memcpy(&v, bytes.data(), sizeof v);
  return v;
}

std::optional<std::int64_t> PropertyInteger(const Property& p) {
  const unsigned code = p.type.Code();
  if ((code != kInt && code != kUInt) || p.type.IsArray() || p.type.Varying() ||
      !IsIntegerSize(p.type.Size())) {
    return std::nullopt;
  }
  std::uint64_t v = 0;
  // Runs from the last byte to the first, as the lowest byte comes first: 2C 01 gives 0x012C =
  // 300.
  for (std::size_t i = p.value.size(); i-- > 0;) {
    v = v << 8 | static_cast<unsigned char>(p.value[i]);
  }
  if (code == kInt) return SignExtend(v, p.value.size());
  // An unsigned value above INT64_MAX would turn negative in the cast.
  if (v > std::uint64_t(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

// One element that does not fit makes the whole list fail. An array of no elements gives an empty
// list, which is not the same as nothing.
std::optional<std::vector<std::int64_t>> PropertyIntegers(const Property& p) {
  const unsigned code = p.type.Code();
  const unsigned size = p.type.Size();
  if (!p.type.IsArray() || (code != kInt && code != kUInt) || !IsIntegerSize(size)) {
    return std::nullopt;
  }
  std::vector<std::int64_t> values;
  values.reserve(p.count);
  for (std::size_t i = 0; i < p.count; ++i) {
    // The array bit is cleared so that PropertyInteger accepts the element; with it set, every
    // element would be refused.
    const Property element{p.name, TypeWord{p.type.raw & ~0x00800000u},
                           p.value.substr(i * size, size), 1, p.offset};
    const auto v = PropertyInteger(element);
    if (!v) return std::nullopt;
    values.push_back(*v);
  }
  return values;
}

std::optional<std::string> PropertyText(const Property& p) {
  const unsigned code = p.type.Code();
  // Arrays come first, since the type code names only their elements: the integers 5, 1, 8 become
  // "5 1 8".
  if (p.type.IsArray()) {
    const auto values = PropertyIntegers(p);
    if (!values) return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < values->size(); ++i) {
      if (i > 0) text += ' ';
      AppendInteger(text, (*values)[i]);
    }
    return text;
  }
  if (code == kZString) return std::string(StripTrailingNuls(p.value));
  if (code == kUnicode) {
    std::string text;
    if (!AppendUtf16AsCp1251(text, p.value)) return std::nullopt;
    return std::string(StripTrailingNuls(text));
  }
  // Both text types may be varying and are dealt with above; no other varying value has a text
  // form.
  if (p.type.Varying()) return std::nullopt;
  if (code == kInt || code == kUInt) {
    const auto v = PropertyInteger(p);
    if (!v) return std::nullopt;
    return std::to_string(*v);
  }
  if (code == kBool) {
    return p.value.find_first_not_of('\0') != std::string_view::npos ? "TRUE" : "FALSE";
  }
  if (code == kFloat && p.type.Size() == 8) return FormatFloat(ReadDouble(p.value));
  return std::nullopt;
}

// For a varying type the size in the word is the width of its length prefix, so it must be 1, 2 or
// 4; for fixed text and bytes it is the value's own length and must not be 0.
std::optional<std::pair<const char*, Column>> ColumnOf(TypeWord t) {
  const unsigned size = t.Size();
  const bool varying = t.Varying();
  const bool prefix = size == 1 || size == 2 || size == 4;
  const auto fixed = [&](const char* name, Decode d) {
    return std::optional(std::pair(name, Column{d, size, false}));
  };
  if (t.IsArray()) return std::nullopt;
  switch (t.Code()) {
    case kInt:
    case kUInt: {
      if (varying || !IsIntegerSize(size)) return std::nullopt;
      static constexpr const char* kSigned[] = {"i1", "i2", "i4", "i8"};
      static constexpr const char* kUnsigned[] = {"ui1", "ui2", "ui4", "ui8"};
      const std::size_t i = size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3;
      return t.Code() == kInt ? fixed(kSigned[i], Decode::Int) : fixed(kUnsigned[i], Decode::UInt);
    }
    case kBool:
      if (varying || (size != 1 && size != 2 && size != 4)) return std::nullopt;
      return fixed("boolean", Decode::Bool);
    case kFloat:
      if (varying) return std::nullopt;
      if (size == 8) return fixed("r8", Decode::Float8);
      if (size == 10) return fixed("r10", Decode::Float10);
      return std::nullopt;
    case kSingle:
      if (varying) return std::nullopt;
      if (size == 4) return fixed("r4", Decode::Single);
      // Still named "r4", but stored as 8 bytes, so it has to be read as a double or the following
      // values would be read from the wrong place.
      if (size == 8) return fixed("r4", Decode::Float8);
      return std::nullopt;
    case kBcd:
    case kFmtBcd:
      if (varying) return std::nullopt;
      // The word's own size is not used: a packed decimal always takes kBcdValueSize bytes in the
      // row.
      return std::pair(t.Code() == kBcd ? "fixed" : "fixedFMT",
                       Column{Decode::Bcd, unsigned(kBcdValueSize), false});
    case kDate:
      if (varying || size != 4) return std::nullopt;
      return fixed("date", Decode::Date);
    case kTime:
      if (varying || size != 4) return std::nullopt;
      return fixed("time", Decode::Time);
    case kTimestamp:
      if (varying || size != 8) return std::nullopt;
      return fixed("dateTime", Decode::Timestamp);
    case kZString:
      if (varying ? !prefix : size == 0) return std::nullopt;
      return std::pair("string", Column{Decode::String, size, varying});
    case kUnicode:
      if (varying ? !prefix : size == 0) return std::nullopt;
      return std::pair("string.uni", Column{Decode::Unicode, size, varying});
    case kBytes:
      // A 4-byte prefix marks a BLOB, whose length needs handling of its own in the reader;
      // prefixes of 1 and 2 bytes go on to plain Bytes.
      if (varying && size == 4) return std::pair("bin.hex", Column{Decode::Blob, 4, true});
      if (varying ? !prefix : size == 0) return std::nullopt;
      return std::pair("bin.hex", Column{Decode::Bytes, size, varying});
    default:
      return std::nullopt;
  }
}

const char* CompositeName(TypeWord t) {
  switch (t.Code()) {
    case kAdt:
      return "an ADT (object) field";
    case kArray:
      return "an array field";
    case kEmbeddedTable:
      return "a nested table";
    case kRef:
      return "a reference field";
    // Reached when the composite bits are set on a word whose code is none of these.
    default:
      return "a composite field";
  }
}

bool BreaksXmlName(char c) {
  // Without the cast, bytes from 0x80 up could be negative and count as blanks, and Cyrillic names
  // would be refused.
  return static_cast<unsigned char>(c) <= ' ' ||
         std::string_view("/=<>\"'&").find(c) != std::string_view::npos;
}

bool IsXmlName(std::string_view name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), BreaksXmlName);
}

std::string LowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  }
  return s;
}

// Replaces character by character, so different names can meet: "A#" and "A$" both give "A_". The
// caller has to check for that.
std::string AttrNameOf(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (BreaksXmlName(c) || std::string_view("()#*!$%?").find(c) != std::string_view::npos) {
      c = '_';
    }
  }
  return s;
}

}  // namespace waybook::binary_layout
