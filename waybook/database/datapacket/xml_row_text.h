#pragma once
// The text of a datapacket's rows in the XML form, formatted a run of rows
// at a time into a reusable buffer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/datapacket/datapacket.h"
#include "database/datapacket/datapacket_xml.h"

namespace waybook {

// Text written through a pointer into a buffer kept at its full size
// (growing it clears the new part once, not each append); the bytes before
// Size() are the text. Clear keeps the buffer for the next text.
class RowText {
 public:
  RowText() = default;
  // Goes on after the text `start` holds.
  explicit RowText(std::string start) : buffer_(std::move(start)), used_(buffer_.size()) {}

  // Room for `bytes` more at the end; Done gives back where the writing ended.
  char* Room(std::size_t bytes) {
    if (used_ + bytes > buffer_.size()) grow(used_ + bytes);
    return buffer_.data() + used_;
  }
  void Done(const char* end) { used_ = std::size_t(end - buffer_.data()); }
  void Append(std::string_view text);

  std::string_view Text() const { return {buffer_.data(), used_}; }
  std::size_t Size() const { return used_; }
  void Clear() { used_ = 0; }
  // The text as a string of its own length; this buffer is left empty.
  std::string Release();

 private:
  void grow(std::size_t bytes);

  std::string buffer_;
  std::size_t used_ = 0;
};

// The rows a mode writes, in its order: every row version with its state
// (WithChanges), or the current rows as they stand once the change log is
// merged (Merged). Formatting only reads the packet: several threads may
// format runs of the same rows at once.
class XmlRows {
 public:
  XmlRows(const Datapacket& packet, XmlWriteMode mode);

  std::size_t Count() const { return count_; }
  // Appends the rows [begin, end).
  void Append(RowText& text, std::size_t begin, std::size_t end) const;
  // Appends rows from `begin` on until the text holds `bytes` or the rows
  // end; gives back the row after the last one appended.
  std::size_t AppendUntil(RowText& text, std::size_t begin, std::size_t bytes) const;

 private:
  const PacketRow& row(std::size_t i) const {
    return merged_ ? packet_.rows[order_[i]] : packet_.rows[i];
  }
  void appendRow(RowText& text, const PacketRow& row) const;

  const Datapacket& packet_;
  const bool merged_;
  const std::vector<std::uint32_t> order_;  // Merged: the rows to write
  const std::size_t count_;
  std::vector<std::string> openings_;  // ' name="' of each field, as its values begin
  // The same, each in a block of fixed size (the writing of a row has room
  // for one block beyond its text).
  static constexpr std::size_t kShortOpening = 32;
  std::vector<std::array<char, kShortOpening>> shortOpenings_;
  std::size_t fieldsRoom_ = 0;  // the room of every field beyond its bytes
};

}  // namespace waybook
