/*
 * Writes a packet as XML text, either onto a string in one go or through a sink in pieces. Both
 * ways build the same head, then append rows in order, then the closing tags. The piecewise way
 * formats a first piece on the calling thread and uses it to decide whether the remaining rows are
 * worth a second thread.
 */
#include <algorithm>
#include <string>
#include <thread>

#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/value_text.h"
#include "database/datapacket/xml_row_text.h"
#include "database/datapacket/xml_rows_pipeline.h"

namespace waybook {
namespace {

constexpr std::string_view kEnd = "</ROWDATA></DATAPACKET>";

// Only the value is escaped; the name must already be fit for XML.
void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendEscaped(out, value);
  out += '"';
}

// Everything before the first row.
void appendHead(std::string& out, const Datapacket& packet, XmlWriteMode mode) {
  out += kXmlDeclaration;
  out += "  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
  for (const auto& def : packet.fields) {
    out += "<FIELD";
    for (const auto& [name, value] : def.xmlAttributes) appendAttribute(out, name, value);
    out += "/>";
  }
  out += "</FIELDS><PARAMS";
  if (packet.autoIncValue) {
    out += " AUTOINCVALUE=\"";
    AppendInteger(out, *packet.autoIncValue);
    out += '"';
  }
  for (const auto& param : packet.params) appendAttribute(out, param.name, param.value);
  if (mode == XmlWriteMode::WithChanges && !packet.changeLog.empty()) {
    out += " CHANGE_LOG=\"";
    bool first = true;
    for (const auto& e : packet.changeLog) {
      // Entries are flattened into one list: (4, 0, 4) and (5, 4, 8) become "4 0 4 5 4 8".
      for (std::uint32_t v : {e.row, e.previous, e.action}) {
        if (!first) out += ' ';
        first = false;
        AppendInteger(out, v);
      }
    }
    out += '"';
  }
  out += "/></METADATA><ROWDATA>";
}

}  // namespace

void AppendXmlDatapacket(std::string& out, const Datapacket& packet, XmlWriteMode mode) {
  appendHead(out, packet, mode);
  const XmlRows rows(packet, mode);
  // The caller's string is moved in and taken back at the end, so text already in it stays in
  // front.
  RowText text(std::move(out));
  rows.Append(text, 0, rows.Count());
  text.Append(kEnd);
  out = text.Release();
}

void WriteXmlDatapacket(const Datapacket& packet, XmlWriteMode mode,
                        const std::function<void(std::string_view)>& sink, std::size_t parallelFrom,
                        std::size_t pieceBytes) {
  pieceBytes = std::max<std::size_t>(pieceBytes, 1);
  std::string head;
  head.reserve(pieceBytes + (64u << 10));
  appendHead(head, packet, mode);
  const std::size_t headSize = head.size();
  const XmlRows rows(packet, mode);
  RowText text(std::move(head));
  // The first piece, and from its rows the size of the whole text: the rows
  // of a large one are formatted on two threads, in chunks of about a piece.
  std::size_t next = rows.AppendUntil(text, 0, headSize + pieceBytes);
  if (next < rows.Count() && std::thread::hardware_concurrency() > 1) {
    // If 10'000 rows took 1'050'000 bytes, a row counts as 105 bytes, and 100'000 rows are
    // estimated at about 10.5 million, above the default threshold.
    const double perRow = double(text.Size() - headSize) / double(next);
    if (double(text.Size()) + perRow * double(rows.Count() - next) >= double(parallelFrom)) {
      // The first piece must reach the sink before the rows that follow it.
      sink(text.Text());
      text.Clear();
      const auto rowsPerChunk = std::size_t(double(pieceBytes) / std::max(perRow, 1.0));
      if (WriteRowsOnTwoThreads(rows, next, rowsPerChunk, kEnd, sink)) return;
    }
  }
  while (next < rows.Count()) {
    // Flushing before appending keeps the last rows back, so they leave together with the closing
    // tags.
    if (text.Size() >= pieceBytes) {
      sink(text.Text());
      text.Clear();
    }
    next = rows.AppendUntil(text, next, pieceBytes);
  }
  text.Append(kEnd);
  sink(text.Text());
}

}  // namespace waybook
