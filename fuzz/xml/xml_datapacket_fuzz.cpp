// libFuzzer target for the XML datapacket reader. Whatever the reader
// accepts must open as a table, and both written forms must read back and
// be written again byte for byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/error.h"
#include "database/table/data_table.h"
#include "database/table/name_collation.h"

namespace {

using namespace waybook;

[[noreturn]] void broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

// Reads every presented value, as a grid would.
void walk(DataTable& table) {
  int rows = 0;
  for (table.First(); !table.Eof() && rows < 200; table.Next(), ++rows) {
    for (std::size_t f = 0; f < table.FieldCount(); ++f) {
      if (!table.IsNull(f)) (void)table.AsString(f);
    }
  }
}

// <0, 0 or >0: the index order of one field of two records (nulls first).
int compareField(const FieldDef& def, const Record& a, const Record& b, std::size_t f) {
  if (a.IsNull(f) || b.IsNull(f)) return int(b.IsNull(f)) - int(a.IsNull(f));
  switch (def.kind) {
    case FieldKind::Integer:
      return a.Int(f) < b.Int(f) ? -1 : a.Int(f) > b.Int(f);
    case FieldKind::Boolean:
      return int(a.Bool(f)) - int(b.Bool(f));
    case FieldKind::Float: {
      const double x = a.Float(f), y = b.Float(f);
      if (x != x || y != y) return int(x != x) - int(y != y);  // NaN last
      return x < y ? -1 : x > y;
    }
    case FieldKind::Text:
      return CompareNames(a.Raw(f), b.Raw(f));
    case FieldKind::Bytes:
    case FieldKind::Verbatim:
      return a.Raw(f).compare(b.Raw(f)) < 0 ? -1 : a.Raw(f) != b.Raw(f);
  }
  return 0;
}

// The presented records follow the index fields, then storage order.
void checkOrder(const DataTable& table, const std::vector<std::size_t>& fields) {
  for (int i = 1; i < table.RecordCount(); ++i) {
    const Record& a = table.PresentedRecord(i - 1);
    const Record& b = table.PresentedRecord(i);
    int c = 0;
    for (std::size_t f : fields) {
      if ((c = compareField(table.FieldAt(f), a, b, f)) != 0) break;
    }
    if (c > 0 || (c == 0 && table.PresentedBookmark(i - 1) > table.PresentedBookmark(i))) {
      broken("records out of index order at", std::to_string(i));
    }
  }
}

// The text reads back and is written again unchanged.
void checkReadsBack(const std::string& text, XmlWriteMode mode) {
  Datapacket back;
  try {
    back = ReadXmlDatapacket(text);
  } catch (const Error& e) {
    broken("written text does not read back:", std::string(e.what()) + "\n" + text);
  }
  std::string again;
  AppendXmlDatapacket(again, back, mode);
  if (again != text)
    broken("written text changes when read and written again:", text + "\n" + again);
}

void exercise(Datapacket packet, const std::string& indexFields) {
  DataTable table("CDFuzz");
  table.SetIndexFieldNames(indexFields);
  try {
    table.Open(std::move(packet));
  } catch (const Error&) {
    return;  // fields the table cannot hold, or an order naming no field
  }
  // The fields the order names, as the table finds them (names may repeat
  // in another case, or hold a ';').
  std::vector<std::size_t> fields;
  std::string_view names = indexFields;
  while (!names.empty()) {
    const std::size_t semi = names.find(';');
    if (semi != 0) fields.push_back(table.Field(names.substr(0, semi)));
    names = semi == std::string_view::npos ? std::string_view() : names.substr(semi + 1);
  }
  checkOrder(table, fields);
  try {
    walk(table);
  } catch (const Error&) {
  }
  const std::string merged = table.XmlText(XmlWriteMode::Merged);
  const std::string changes = table.XmlText(XmlWriteMode::WithChanges);
  checkReadsBack(merged, XmlWriteMode::Merged);
  checkReadsBack(changes, XmlWriteMode::WithChanges);

  table.SetDataFromText(changes);
  if (table.XmlText(XmlWriteMode::WithChanges) != changes) {
    broken("data as text changes when given back:", changes);
  }
  table.MergeChangeLog();
  if (table.ChangeCount() != 0 || table.XmlText(XmlWriteMode::Merged) != merged) {
    broken("merging gives other data than the merged text:", merged);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Datapacket packet;
  try {
    packet = ReadXmlDatapacket(bytes);
  } catch (const Error&) {
    return 0;
  }
  // Once in storage order, once ordered by the first two fields.
  std::string order;
  for (std::size_t f = 0; f < packet.fields.size() && f < 2; ++f) {
    if (f > 0) order += ';';
    order += packet.fields[f].name;
  }
  exercise(packet, "");
  exercise(std::move(packet), order);
  return 0;
}
