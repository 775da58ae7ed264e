/*
 * Turns the raw bytes of a document into a pugixml tree and gives the readers their means of
 * walking it. Loading looks at the declared encoding and estimates the size of the tree on the
 * untouched bytes, and only then parses them in place. Readers then find children by local name,
 * take their text or markup, or step from element to element. A returned view points either into
 * the document or into the caller's scratch string, so it holds only while the document lives and
 * until that scratch is used again.
 */
#include "import/xml_input.h"

#include <algorithm>
#include <cctype>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "import/xml_budget.h"

namespace waybook {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 have where char is signed.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The encoding named in the XML declaration, lower case; empty when none.
std::string declaredEncoding(std::string_view bytes) {
  // The test is on raw bytes, so UTF-16 text or a leading byte-order mark gives an empty name
  // here, and the parser's own detection decides.
  if (!bytes.starts_with("<?xml")) return {};
  const std::string_view decl = bytes.substr(0, bytes.find("?>"));
  const std::size_t key = decl.find("encoding");
  if (key == std::string_view::npos) return {};
  // Either kind of quote may open the value, and the same kind must close it: encoding='UTF-8'
  // gives "utf-8".
  std::size_t pos = decl.find_first_of("\"'", key);
  if (pos == std::string_view::npos) return {};
  const char quote = decl[pos++];
  const std::size_t end = decl.find(quote, pos);
  if (end == std::string_view::npos) return {};
  return lowerAscii(decl.substr(pos, end - pos));
}

// With `attribute` set a double quote is escaped too, since the value is written between double
// quotes: a "b" & c becomes a &quot;b&quot; &amp; c.
void appendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace

// The order of steps matters: parsing in place may overwrite `bytes`, so the encoding and the
// count are taken from them first.
void LoadXmlDocument(pugi::xml_document& doc, std::string& bytes, ImportLog& log, XmlSpace space) {
  const std::string encoding = declaredEncoding(bytes);
  const bool cp1251 = encoding == "windows-1251" || encoding == "cp1251";
  // Read as Latin-1, each byte becomes the code point of the same number: byte 0xCF arrives as
  // U+00CF, from which the Windows-1251 byte can be had back. The log carries this form to those
  // who convert the text.
  log.SetTextForm(cp1251 ? ImportLog::TextForm::Latin1OfCp1251 : ImportLog::TextForm::Utf8);
  // Counted first: the tree of a document of empty elements takes many times
  // its bytes, and a small archive can hold a large document.
  const XmlPieces pieces = CountXmlPieces(bytes, space == XmlSpace::Keep);
  // A tree of exactly the limit still passes. The shifts by 20 in the message turn bytes into
  // whole megabytes: 335544320 gives 320.
  if (pieces.TreeBytes() > kMaxXmlTreeBytes) {
    throw Error(Message(
        QT_TRANSLATE_NOOP("waybook",
                          "%1: the document holds %2 XML elements and texts and %3 attributes, "
                          "more than an import reads (%4 MB in memory, the limit is %5 MB); "
                          "nothing is imported"),
        {log.Source(), std::to_string(pieces.nodes), std::to_string(pieces.attributes),
         std::to_string(pieces.TreeBytes() >> 20), std::to_string(kMaxXmlTreeBytes >> 20)}));
  }
  // The default options drop the document type; it is kept so that the loop below can warn of it.
  // Blank texts are kept under the same condition as they were counted above, or the estimate
  // would not fit the tree.
  const unsigned options = pugi::parse_default | pugi::parse_doctype |
                           (space == XmlSpace::Keep ? pugi::parse_ws_pcdata : 0u);
  const pugi::xml_parse_result parsed = doc.load_buffer_inplace(
      bytes.data(), bytes.size(), options, cp1251 ? pugi::encoding_latin1 : pugi::encoding_auto);
  if (!parsed) {
    throw Error(
        Message(QT_TRANSLATE_NOOP("waybook", "%1: not a well-formed XML document (%2 at byte %3)"),
                {log.Source(), parsed.description(), std::to_string(parsed.offset)}));
  }
  if (!doc.document_element()) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "%1: the XML document has no element"),
                        {log.Source()}));
  }
  for (const pugi::xml_node& node : doc.children()) {
    if (node.type() == pugi::node_doctype) {
      log.Warn(Message(QT_TRANSLATE_NOOP(
          "waybook", "the document type declaration is ignored; its entities are not expanded")));
    }
  }
  // The tree is already built, so this only informs. Searching within the name accepts forms such
  // as "iso-8859-1" and "utf-16le".
  if (!encoding.empty() && !cp1251 && encoding != "utf-8" && encoding != "utf8" &&
      encoding.find("8859-1") == std::string::npos && encoding != "latin1" &&
      encoding.find("utf-16") == std::string::npos && encoding != "us-ascii") {
    log.Warn(Message(
        QT_TRANSLATE_NOOP("waybook", "the encoding \"%1\" is not known; the text is read as UTF-8"),
        {encoding}));
  }
}

// "gx:Track" gives "Track"; a name without a colon is returned whole.
std::string_view LocalName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only and compares case. The empty node returned on failure tests false.
pugi::xml_node ChildElement(const pugi::xml_node& node, std::string_view localName) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && LocalName(child) == localName) return child;
  }
  return {};
}

std::string_view ElementText(const pugi::xml_node& node, std::string& scratch) {
  // CDATA counts even when blank; plain text counts only if something is left after trimming.
  auto isText = [](const pugi::xml_node& n) {
    return n.type() == pugi::node_cdata ||
           (n.type() == pugi::node_pcdata && !TrimBlanks(n.value()).empty());
  };
  pugi::xml_node first = node.first_child();
  while (first && !isText(first)) first = first.next_sibling();
  if (!first) return {};
  // A second piece decides whether a copy is needed; a single one is returned straight from the
  // document, leaving `scratch` alone.
  pugi::xml_node next = first.next_sibling();
  while (next && !isText(next)) next = next.next_sibling();
  if (!next) return first.value();
  // "Lake " followed by a CDATA section "& shore" gives "Lake & shore"; nothing is put between the
  // pieces.
  scratch.clear();
  for (pugi::xml_node child = first; child; child = child.next_sibling()) {
    if (isText(child)) scratch += child.value();
  }
  return scratch;
}

std::string_view ChildText(const pugi::xml_node& node, std::string_view localName,
                           std::string& scratch) {
  const pugi::xml_node child = ChildElement(node, localName);
  return child ? ElementText(child, scratch) : std::string_view();
}

std::string_view ElementContent(const pugi::xml_node& node, std::string& scratch) {
  bool markup = false;
  for (pugi::xml_node child = node.first_child(); child && !markup; child = child.next_sibling()) {
    markup = child.type() == pugi::node_element;
  }
  if (!markup) return ElementText(node, scratch);
  scratch.clear();
  // Through the subtree in document order without recursion: a document
  // may nest elements deeper than a stack allows.
  for (pugi::xml_node current = node.first_child(); current;) {
    if (current.type() == pugi::node_pcdata) {
      // The parser has already turned "&lt;" into "<", so plain text must be escaped again or it
      // would read as a tag.
      appendEscaped(scratch, current.value(), false);
    } else if (current.type() == pugi::node_cdata) {
      scratch += current.value();
    } else if (current.type() == pugi::node_element) {
      scratch += '<';
      scratch += current.name();
      for (const pugi::xml_attribute& attribute : current.attributes()) {
        scratch += ' ';
        scratch += attribute.name();
        scratch += "=\"";
        appendEscaped(scratch, attribute.value(), true);
        scratch += '"';
      }
      // The end tag is not written here but in the climb below, once the children are done.
      if (current.first_child()) {
        scratch += '>';
        current = current.first_child();
        continue;
      }
      scratch += "/>";
    }
    // Climbs from a last child, closing each parent on the way. For `<b>x<i/></b>` it writes
    // "</b>" after "<i/>", then reaches `node` and returns. The comparison comes before the
    // writing, so the tags of `node` itself stay out.
    while (!current.next_sibling()) {
      current = current.parent();
      if (current == node) return TrimBlanks(scratch);
      scratch += "</";
      scratch += current.name();
      scratch += '>';
    }
    current = current.next_sibling();
  }
  return TrimBlanks(scratch);
}

std::string_view ChildContent(const pugi::xml_node& node, std::string_view localName,
                              std::string& scratch) {
  const pugi::xml_node child = ChildElement(node, localName);
  // A missing child and an empty one give the same empty result.
  return child ? ElementContent(child, scratch) : std::string_view();
}

pugi::xml_node NextElement(const pugi::xml_node& root, const pugi::xml_node& node, bool enter) {
  pugi::xml_node current = node;
  if (enter) {
    for (pugi::xml_node child = current.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element) return child;
    }
  }
  // Climbs until an ancestor has a following element. Stopping at `root` before looking at its
  // siblings keeps the walk inside the subtree. With root holding a (which holds b) and c,
  // entering gives a, b, c, then an empty node.
  while (current && current != root) {
    for (pugi::xml_node sibling = current.next_sibling(); sibling;
         sibling = sibling.next_sibling()) {
      if (sibling.type() == pugi::node_element) return sibling;
    }
    current = current.parent();
  }
  return {};
}

}  // namespace waybook
