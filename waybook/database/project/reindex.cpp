#include "database/project/reindex.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "database/table/data_table.h"

namespace waybook {
namespace {

// The data text names no encoding, and XML without one is read as UTF-8;
// this declaration makes its 8-bit text read as the tables' code page.
constexpr std::string_view kWindows1251Declaration =
    "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>";

// The document is parsed in place and its values are kept as written:
// references are not resolved and not made again on output, so every value
// but the ids comes back byte for byte, control characters as the same
// references. The XML library has no Windows-1251 decoder; its UTF-8 mode
// takes bytes as they are, and the only text read or written here (names,
// digits) is ASCII, which Windows-1251 and UTF-8 share.
constexpr unsigned kParseOptions = pugi::parse_declaration;
constexpr unsigned kSaveOptions = pugi::format_raw | pugi::format_no_escapes;
constexpr pugi::xml_encoding kByteEncoding = pugi::encoding_utf8;

class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, std::size_t size) override {
    out_.append(static_cast<const char*>(data), size);
  }

 private:
  std::string& out_;
};

void setAttribute(pugi::xml_node node, const char* name, long long value) {
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) attribute = node.append_attribute(name);
  attribute.set_value(value);
}

}  // namespace

void ReindexMarks(DataTable& marks) {
  if (!marks.Active()) return;
  DisplaySuspension suspension(marks);
  // An integer id is renumbered in memory, with the result the text route
  // below gives; other id types take that route.
  const long id = marks.FindField("id");
  if (id >= 0) {
    const FieldDef& def = marks.FieldAt(std::size_t(id));
    const auto range = IntegerRange(def.fieldType);
    const auto rows = static_cast<std::int64_t>(marks.Packet().rows.size());
    if (def.kind == FieldKind::Integer && (rows == 0 || rows - 1 <= range.second) &&
        range.first <= 0) {
      marks.RenumberRows(std::size_t(id));
      return;
    }
  }
  const auto fail = [&](const std::string& reason) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "%1: Cannot renumber the marks: %2"),
                        {marks.Name(), reason}));
  };

  std::string text = marks.DataAsText();
  const std::size_t declaration = text.find(kXmlDeclaration);
  if (declaration != std::string::npos) {
    text.replace(declaration, kXmlDeclaration.size(), kWindows1251Declaration);
  }

  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer_inplace(text.data(), text.size(), kParseOptions, kByteEncoding);
  if (!parsed) {
    fail(std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset));
  }

  const pugi::xml_node packet = document.child("DATAPACKET");
  const pugi::xml_node params = packet.child("METADATA").child("PARAMS");
  const pugi::xml_node rowData = packet.child("ROWDATA");
  if (!params) fail("the data holds no PARAMS element");
  if (!rowData) fail("the data holds no ROWDATA element");

  const long idField = marks.FindField("id");
  const std::string idName = idField < 0 ? "id" : marks.FieldAt(std::size_t(idField)).attrName;
  long long counter = 0;
  for (pugi::xml_node row = rowData.first_child(); row; row = row.next_sibling()) {
    setAttribute(row, idName.c_str(), counter);
    ++counter;
  }
  setAttribute(params, "AUTOINCVALUE", counter);

  std::string edited;
  edited.reserve(text.size() + text.size() / 8);
  StringWriter writer(edited);
  document.save(writer, "", kSaveOptions, kByteEncoding);
  document.reset();
  text = std::string();
  marks.SetDataFromText(edited);
}

}  // namespace waybook
