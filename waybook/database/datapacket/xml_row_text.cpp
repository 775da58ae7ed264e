#include "database/datapacket/xml_row_text.h"

#include <algorithm>
#include <cstring>

#include "database/datapacket/value_text.h"

namespace waybook {
namespace {

char* put(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

// The text of a value takes at most kMostPerByte bytes a stored byte (an
// escaped byte of text 6, an integer's 8 bytes 20, a float's kFloatRoom)
// and kValueRoomBeyondBytes more (a boolean or a number of no bytes).
constexpr std::size_t kMostPerByte = 6;
constexpr std::size_t kValueRoomBeyondBytes = 5;
static_assert(kFloatRoom <= kMostPerByte * sizeof(double));
// A record up to this size is given room by that measure, a larger one
// field by field.
constexpr std::size_t kBoundedRecord = 4096;

// The most bytes a value of the field can take as text.
std::size_t valueRoom(const FieldDef& def, const Record& record, std::size_t f) {
  switch (def.kind) {
    case FieldKind::Integer:
      return 20;
    case FieldKind::Boolean:
      return 5;
    case FieldKind::Float:
      return kFloatRoom;
    case FieldKind::Bytes:
      return (record.Raw(f).size() + 2) / 3 * 4;
    case FieldKind::Text:
    case FieldKind::Verbatim:
      break;
  }
  return record.Raw(f).size() * 6;
}

char* writeValue(char* to, const FieldDef& def, const Record& record, std::size_t f) {
  switch (def.kind) {
    case FieldKind::Integer:
      return WriteInteger(to, record.Int(f));
    case FieldKind::Boolean:
      return put(to, record.Bool(f) ? "TRUE" : "FALSE");
    case FieldKind::Float:
      return WriteFloat(to, record.Float(f));
    case FieldKind::Bytes:
      return WriteBase64(to, record.Raw(f));
    case FieldKind::Text:
    case FieldKind::Verbatim:
      break;
  }
  return WriteEscaped(to, record.Raw(f));
}

}  // namespace

void RowText::Append(std::string_view text) { Done(put(Room(text.size()), text)); }

std::string RowText::Release() {
  buffer_.resize(used_);
  used_ = 0;
  return std::move(buffer_);
}

void RowText::grow(std::size_t bytes) {
  // Doubling, but not past the room reserved beforehand while the text fits
  // in it: a text that nearly fills it would otherwise be copied to a buffer
  // twice as large.
  std::size_t size = std::max(buffer_.size() * 2, bytes);
  if (bytes <= buffer_.capacity()) size = std::min(size, buffer_.capacity());
  buffer_.resize(size);
}

XmlRows::XmlRows(const Datapacket& packet, XmlWriteMode mode)
    : packet_(packet),
      merged_(mode == XmlWriteMode::Merged),
      order_(merged_ ? MergedRowOrder(packet) : std::vector<std::uint32_t>()),
      count_(merged_ ? order_.size() : packet.rows.size()) {
  for (const FieldDef& def : packet.fields) {
    openings_.push_back(' ' + def.attrName + "=\"");
    fieldsRoom_ += openings_.back().size() + kValueRoomBeyondBytes + 1;
    std::array<char, kShortOpening> padded{};
    std::memcpy(padded.data(), openings_.back().data(),
                std::min(openings_.back().size(), padded.size()));
    shortOpenings_.push_back(padded);
  }
}

void XmlRows::Append(RowText& text, std::size_t begin, std::size_t end) const {
  for (std::size_t i = begin; i < end; ++i) appendRow(text, row(i));
}

std::size_t XmlRows::AppendUntil(RowText& text, std::size_t begin, std::size_t bytes) const {
  std::size_t i = begin;
  while (i < count_ && text.Size() < bytes) appendRow(text, row(i++));
  return i;
}

void XmlRows::appendRow(RowText& text, const PacketRow& row) const {
  constexpr std::string_view kState = " RowState=\"";
  const std::vector<FieldDef>& fields = packet_.fields;
  std::size_t room = 4 + kState.size() + 20 + 1 + 2 + kShortOpening;
  if (row.record.ByteSize() <= kBoundedRecord) {
    // No stored byte of a value takes more than kMostPerByte bytes of text.
    room += kMostPerByte * row.record.ByteSize() + fieldsRoom_;
  } else {
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (!row.record.IsNull(f))
        room += openings_[f].size() + valueRoom(fields[f], row.record, f) + 1;
    }
  }
  char* to = text.Room(room);
  to = put(to, "<ROW");
  if (!merged_ && row.status != 0) {
    to = put(to, kState);
    to = WriteInteger(to, row.status);
    *to++ = '"';
  }
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (row.record.IsNull(f)) continue;
    const std::string& opening = openings_[f];
    if (opening.size() <= kShortOpening) {
      // A copy of a fixed size is a few moves, not a call.
      std::memcpy(to, shortOpenings_[f].data(), kShortOpening);
      to += opening.size();
    } else {
      to = put(to, opening);
    }
    to = writeValue(to, fields[f], row.record, f);
    *to++ = '"';
  }
  to = put(to, "/>");
  text.Done(to);
}

}  // namespace waybook
