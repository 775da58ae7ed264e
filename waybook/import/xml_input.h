#pragma once
// Reading the XML of KML and GPX files with pugixml, and the few steps the
// readers take through it. Elements are matched by their local name, so
// that any namespace prefix and any version's namespace are accepted.

#include <pugixml.hpp>

#include <string>
#include <string_view>

#include "import/import_log.h"

namespace waybook {

// White space alone between elements: dropped, or kept as text (for markup
// read as it stands, see ElementContent; costs memory in a large document).
enum class XmlSpace { Drop, Keep };

// Parses the document held in `bytes`, which it uses in place and which must
// outlive `doc`. UTF-8, UTF-16 and UTF-32 (by byte-order mark) and Latin-1
// are read as declared; a document declaring Windows-1251 is marked on the log
// so that its text is taken byte for byte. A document type declaration is
// skipped, its entities never expanded, with a warning. Throws Error naming
// the file when the text is not well-formed XML, or when its tree would take
// more than kMaxXmlTreeBytes (see xml_budget.h), before any of it is parsed.
void LoadXmlDocument(pugi::xml_document& doc, std::string& bytes, ImportLog& log,
                     XmlSpace space = XmlSpace::Drop);

// The element's name without its namespace prefix.
std::string_view LocalName(const pugi::xml_node& node);

// The first child element with that local name, or an empty node.
pugi::xml_node ChildElement(const pugi::xml_node& node, std::string_view localName);

// The text and CDATA children of an element, joined (UTF-8 as parsed), white
// space alone between them left out: a view of the document when there is
// one such child, else of `scratch`.
std::string_view ElementText(const pugi::xml_node& node, std::string& scratch);

// The whole content of an element as text. Without child elements, its text
// as ElementText gives it; with them, its markup as written, without the
// blanks at both ends: elements with their prefixes and attributes, text with
// "&", "<" and ">" escaped again, CDATA as its text (comments and
// instructions are not read). For descriptions, which are shown as HTML.
std::string_view ElementContent(const pugi::xml_node& node, std::string& scratch);

// The text of the first child element of that name; empty when there is none.
std::string_view ChildText(const pugi::xml_node& node, std::string_view localName,
                           std::string& scratch);

// The content of the first child element of that name; empty when there is none.
std::string_view ChildContent(const pugi::xml_node& node, std::string_view localName,
                              std::string& scratch);

// The next element in document order after `node`, not entering `node`
// itself when `enter` is false; stops at the end of `root`'s subtree.
pugi::xml_node NextElement(const pugi::xml_node& root, const pugi::xml_node& node, bool enter);

}  // namespace waybook
