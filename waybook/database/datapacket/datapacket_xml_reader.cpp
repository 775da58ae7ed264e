#include <string>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "database/datapacket/xml_packet_reader.h"

namespace waybook {
namespace {

using xml_reading::ReadFailure;
using xml_reading::XmlPacketReader;

bool declaresUtf8(std::string_view bytes) {
  if (!bytes.starts_with("<?xml")) return false;
  const std::size_t end = bytes.find("?>");
  if (end == std::string_view::npos) return false;
  std::string decl(bytes.substr(0, end));
  for (auto& c : decl) {
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  }
  const std::size_t enc = decl.find("encoding");
  if (enc == std::string::npos) return false;
  std::size_t q = decl.find_first_of("\"'", enc);
  if (q == std::string::npos) return false;
  const std::size_t qe = decl.find(decl[q], q + 1);
  if (qe == std::string::npos) return false;
  const std::string name = decl.substr(q + 1, qe - q - 1);
  return name == "utf-8" || name == "utf8";
}

}  // namespace

Datapacket ReadXmlDatapacket(std::string_view bytes) { return ReadXmlDatapacket(bytes, {}); }

namespace {

// Reads with the reader `read` makes, turning its failures into the
// engine's messages.
template <typename Read>
Datapacket readReporting(Read read) {
  try {
    return read();
  } catch (const ReadFailure& f) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "%1 (at byte %2: %3)"),
                        {Message(f.message), std::to_string(f.offset), f.reason}));
  } catch (const XmlSyntaxError& e) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "%1 (at byte %2: %3)"),
                        {Message(kMismatchInDatapacket), std::to_string(e.offset), e.reason}));
  }
}

}  // namespace

Datapacket ReadXmlDatapacket(std::string_view bytes, const std::function<void(std::size_t)>& done) {
  std::string converted;
  std::string_view text = bytes;
  if (text.starts_with("\xEF\xBB\xBF")) {
    converted = Utf8ToCp1251(text.substr(3));
    text = converted;
  } else if (declaresUtf8(text) && IsValidUtf8(text)) {
    converted = Utf8ToCp1251(text);
    text = converted;
  }
  // Offsets into the converted copy are not offsets into `bytes`: then the
  // bytes are done with as a whole.
  if (!converted.empty() && done) done(bytes.size());
  return readReporting(
      [&] { return XmlPacketReader(text, converted.empty() && done ? &done : nullptr).Read(); });
}

Datapacket ReadXmlDatapacket(FileWindow& file, std::size_t parallelFrom) {
  const std::string_view first = file.Text();
  // A packet that may need converting from UTF-8 is read whole, as from
  // memory: whether it is valid UTF-8 depends on all of it.
  const bool declared = first.starts_with("<?xml");
  if (first.starts_with("\xEF\xBB\xBF") ||
      (declared && (first.find("?>") == std::string_view::npos || declaresUtf8(first)))) {
    file.ReadAll();
    return ReadXmlDatapacket(file.Text(), [&](std::size_t offset) { file.DoneBefore(offset); });
  }
  const std::function<void(std::size_t)> done = [&](std::size_t offset) {
    file.DoneBefore(offset);
  };
  return readReporting([&] { return XmlPacketReader(file, &done, parallelFrom).Read(); });
}

}  // namespace waybook
