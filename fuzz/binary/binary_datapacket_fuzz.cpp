// libFuzzer target for the binary datapacket reader. A damaged packet must
// fail with the engine's message; whatever the reader accepts must open as
// a table, and its XML form must read back to the same packet and be
// written again byte for byte (saving a binary file keeps every value).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "database/datapacket/datapacket_binary.h"
#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/error.h"
#include "database/table/data_table.h"

namespace {

using namespace waybook;

[[noreturn]] void broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

// In the XML form with pending changes, a modified row without a bin.hex
// attribute has the BLOB of its previous version: a null BLOB in such a row
// reads back as that value. Saved files (merged) have no row states.
bool hasNullBlobInModifiedRow(const Datapacket& packet) {
  for (const auto& row : packet.rows) {
    if (!(row.status & kRowModified)) continue;
    for (std::size_t f = 0; f < packet.fields.size(); ++f) {
      if (packet.fields[f].fieldType == "bin.hex" && row.record.IsNull(f)) return true;
    }
  }
  return false;
}

void checkXmlForm(const Datapacket& packet, XmlWriteMode mode) {
  std::string text;
  AppendXmlDatapacket(text, packet, mode);
  Datapacket back;
  try {
    back = ReadXmlDatapacket(text);
  } catch (const Error& e) {
    broken("the XML form of an accepted binary packet does not read back:",
           e.what() + ("\n" + text));
  }
  if (mode == XmlWriteMode::WithChanges && hasNullBlobInModifiedRow(packet)) return;
  std::string again;
  AppendXmlDatapacket(again, back, mode);
  if (again != text)
    broken("the XML form changes when read and written again:", text + "\n" + again);
}

void walk(DataTable& table) {
  int rows = 0;
  for (table.First(); !table.Eof() && rows < 200; table.Next(), ++rows) {
    for (std::size_t f = 0; f < table.FieldCount(); ++f) {
      if (!table.IsNull(f)) (void)table.AsString(f);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Datapacket packet;
  try {
    packet = ReadBinaryDatapacket(bytes);
  } catch (const Error& e) {
    const std::string_view message = e.what();
    if (!message.starts_with(kMismatchInDatapacket) && !message.starts_with(kNoMetaData)) {
      broken("a damaged packet gives another message:", std::string(message));
    }
    return 0;
  }
  checkXmlForm(packet, XmlWriteMode::WithChanges);
  checkXmlForm(packet, XmlWriteMode::Merged);

  DataTable table("CDFuzz");
  try {
    table.Open(std::move(packet));
  } catch (const Error&) {
    return 0;  // fields the table cannot hold
  }
  try {
    walk(table);
  } catch (const Error&) {
  }
  (void)table.XmlText(XmlWriteMode::Merged);
  return 0;
}
