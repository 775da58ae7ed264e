// Reads the binary datapacket: a 24-byte header, the field descriptors with
// their properties, the table properties, then the rows. Little-endian, no
// padding. Every read is bounds-checked; a damaged packet gives the engine's
// message with the byte offset and the reason.

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/datapacket/datapacket_binary.h"
#include "database/datapacket/datapacket_binary_layout.h"
#include "database/datapacket/datapacket_binary_values.h"
#include "database/datapacket/error.h"
#include "database/datapacket/extended80.h"
#include "database/datapacket/message_text.h"
#include "database/datapacket/read_progress.h"
#include "database/datapacket/value_text.h"

namespace waybook {
namespace {

using namespace binary_layout;

// Raised inside the reader; turned into an Error with the engine's message.
struct ReadFailure {
  // Only the pointer is kept, so the text must outlive the throw.
  const char* message;
  // Counted from the start of the packet.
  std::size_t offset;
  std::string reason;
};

// The mark (4), major and minor version (2 each), start of the field list (4), number of fields
// (2), number of rows (4), flags (4) and start of the rows (2).
constexpr std::size_t kHeaderSize = 24;
constexpr std::uint32_t kFlagMetadata = 0x0001;
constexpr std::uint32_t kFlagDataOffset = 0x0002;
constexpr std::uint32_t kFlagXmlBody = 0x8000;
constexpr unsigned kMaxVersion = 3;

// Thrown by ByteCursor when the packet ends before a read; the reader adds
// what it was reading.
struct Truncated {
  // Where the failed read began, not where the packet ends.
  std::size_t at;
  // SIZE_MAX is a sign from readProperty that an array was too long, not a real count.
  std::size_t needed;
  std::size_t left;
};

// A little-endian reader over the packet that never reads past its end.
class ByteCursor {
 public:
  explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}

  std::size_t Pos() const { return pos_; }
  std::size_t Remaining() const { return bytes_.size() - pos_; }
  // Not checked: a position past the end would make Remaining() wrap to a huge number and disable
  // the check in Take(). Callers must test it first.
  void Seek(std::size_t pos) { pos_ = pos; }

  std::string_view Take(std::size_t n) {
    // Compared with what is left, not as pos_ + n, which could overflow for a huge n. A failed
    // read leaves the position where it was.
    if (n > Remaining()) throw Truncated{pos_, n, Remaining()};
    const std::string_view s = bytes_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  // An unsigned little-endian number of 1, 2, 4 or 8 bytes.
  std::uint64_t Unsigned(std::size_t n) {
    const std::string_view s = Take(n);
    std::uint64_t v = 0;
    // The last byte goes in first and ends up highest: 34 12 gives 0x1234.
    for (std::size_t i = n; i-- > 0;) v = v << 8 | static_cast<unsigned char>(s[i]);
    return v;
  }
  std::uint8_t U8() { return std::uint8_t(Unsigned(1)); }
  std::uint16_t U16() { return std::uint16_t(Unsigned(2)); }
  std::uint32_t U32() { return std::uint32_t(Unsigned(4)); }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// Builds the failure but does not throw it; the caller does.
ReadFailure truncatedInside(const Truncated& t, const std::string& what) {
  return ReadFailure{kMismatchInDatapacket, t.at,
                     "the packet ends inside " + what + " (" + std::to_string(t.needed) +
                         " bytes needed, " + std::to_string(t.left) + " left)"};
}

// Reads one packet from front to back and is used once, as Read() moves the result out. The cursor
// is shared by all steps, so each must stop exactly where the next begins.
class BinaryPacketReader {
 public:
  BinaryPacketReader(std::string_view bytes, const std::function<void(std::size_t)>* done)
      : bytes_(bytes), in_(bytes), progress_(done) {}

  // The order matters beyond the byte layout. Rows need the columns found by readFields, the
  // change log can be checked only once the number of rows is known, and the unchanged fields need
  // both the rows and the checked log.
  Datapacket Read() {
    readHeader();
    readFields();
    readTableProperties();
    readRows();
    resolveChangeLog();
    resolveNotChanged();
    return std::move(packet_);
  }

 private:
  [[noreturn]] void fail(std::size_t at, std::string reason) const {
    throw ReadFailure{kMismatchInDatapacket, at, std::move(reason)};
  }

  void readHeader() {
    // Tested before the size, so that short input of another kind is reported as no datapacket,
    // not as a damaged one.
    if (!bytes_.starts_with(kBinaryDatapacketMagic)) {
      fail(0, "the packet does not begin with the binary datapacket mark 96 19 E0 BD");
    }
    if (bytes_.size() < kHeaderSize) {
      throw truncatedInside(Truncated{0, kHeaderSize, bytes_.size()}, "the header");
    }
    // The numbers from here to byte 24 are covered by the size check above, so these reads cannot
    // run out.
    in_.Seek(4);
    const unsigned major = in_.U16();
    const unsigned minor = in_.U16();
    const std::uint32_t headerSize = in_.U32();
    columns_ = in_.U16();
    rowCount_ = in_.U32();
    const std::uint32_t flags = in_.U32();
    dataOffset_ = in_.U16();
    if (major > kMaxVersion || minor > kMaxVersion) {
      fail(4, "version " + std::to_string(major) + "." + std::to_string(minor) +
                  " is newer than this program reads");
    }
    if (!(flags & kFlagMetadata)) {
      throw ReadFailure{kNoMetaData, 18, "the header says the packet has no field definitions"};
    }
    if (flags & kFlagXmlBody) fail(18, "the header says an XML form follows, which is not read");
    hasDataOffset_ = (flags & kFlagDataOffset) != 0;
    // Makes the Seek below valid. A start beyond byte 24 is accepted, and the bytes between are
    // skipped.
    if (headerSize < kHeaderSize || headerSize > bytes_.size()) {
      fail(8, "the field list is said to begin at byte " + std::to_string(headerSize) +
                  ", outside the packet");
    }
    if (columns_ == 0) throw ReadFailure{kNoMetaData, 12, "the packet has no fields"};
    in_.Seek(headerSize);
  }

  // Layout: name length (1), name, type word (4), then the value, whose form the type word
  // decides. Name and value are views into the packet, so whoever keeps them must copy.
  Property readProperty(const std::string& owner) {
    Property p;
    p.offset = in_.Pos();
    std::string what = "a property of " + owner;
    try {
      p.name = in_.Take(in_.U8());
      // Renamed as soon as the name is known, so a later failure can say which property it was in.
      what = "the property '" + std::string(p.name) + "' of " + owner;
      p.type.raw = in_.U32();
      const unsigned size = p.type.Size();
      if (p.type.IsArray()) {
        if (p.type.Varying()) fail(p.offset, what + " is an array of varying values");
        p.count = in_.U32();
        // Multiplied in 64 bits: 0x40000000 elements of 4 bytes would come out as 0 in 32 bits and
        // pass the check.
        const std::uint64_t total = std::uint64_t{p.count} * size;
        // The count and element size say more than a byte total, so SIZE_MAX asks the handler
        // below for that message.
        if (total > in_.Remaining()) throw Truncated{in_.Pos(), SIZE_MAX, in_.Remaining()};
        p.value = in_.Take(std::size_t(total));
      } else if (p.type.Varying()) {
        if (size != 1 && size != 2 && size != 4) {
          fail(p.offset, what + " has a length prefix of " + std::to_string(size) + " bytes");
        }
        p.value = in_.Take(std::size_t(in_.Unsigned(size)));
      } else {
        p.value = in_.Take(size);
      }
    } catch (const Truncated& t) {
      if (t.needed == SIZE_MAX) {
        throw ReadFailure{kMismatchInDatapacket, t.at,
                          "the packet ends inside " + what + " (" + std::to_string(p.count) +
                              " elements of " + std::to_string(p.type.Size()) + " bytes)"};
      }
      throw truncatedInside(t, what);
    }
    return p;
  }

  void readFields() {
    // A descriptor takes at least 10 bytes: a damaged count cannot make
    // the reader reserve much.
    packet_.fields.reserve(std::min<std::size_t>(columns_, in_.Remaining() / 10));
    // Grows in step with packet_.fields: layout_[f] tells how the values of fields[f] are stored.
    layout_.reserve(packet_.fields.capacity());
    for (unsigned i = 0; i < columns_; ++i) readField(i);
  }

  // Reads the fixed part and then all properties, and only afterwards judges the type, since a
  // property may still change the name and all of them must be consumed before the next
  // descriptor.
  void readField(unsigned index) {
    const std::size_t at = in_.Pos();
    std::string owner = "field " + std::to_string(index + 1);
    std::string name;
    TypeWord type;
    std::uint16_t attributes = 0;
    unsigned propertyCount = 0;
    try {
      const std::uint8_t nameLength = in_.U8();
      if (nameLength == 0) fail(at, owner + " has no name");
      name = in_.Take(nameLength);
      // Messages use this name from here on, even if FIELDNAME replaces `name` below.
      owner = "field '" + name + "'";
      type.raw = in_.U32();
      attributes = in_.U16();
      propertyCount = in_.U16();
    } catch (const Truncated& t) {
      throw truncatedInside(t, owner);
    }

    std::string width, decimals, subType;
    for (unsigned k = 0; k < propertyCount; ++k) {
      const Property p = readProperty(owner);
      if (p.name == "WIDTH" || p.name == "DECIMALS") {
        const auto v = PropertyInteger(p);
        // A negative number is refused along with other types.
        if (!v || *v < 0) fail(p.offset, owner + ": " + std::string(p.name) + " is no number");
        (p.name == "WIDTH" ? width : decimals) = std::to_string(*v);
      } else if (p.name == "SUBTYPE" || p.name == "FIELDNAME") {
        if (p.type.Code() != kZString || p.type.IsArray()) {
          fail(p.offset, owner + ": " + std::string(p.name) + " is no text");
        }
        std::string text(StripTrailingNuls(p.value));
        if (p.name == "SUBTYPE") {
          subType = std::move(text);
        } else if (!text.empty()) {
          // FIELDNAME overrides the descriptor's name; an empty one leaves it as it was.
          name = std::move(text);
        }
      }
      // Other field properties (provider flags, display properties...) have
      // no place in the field definition and are passed over.
    }

    // The composite bits are tested besides the codes because ColumnOf does not look at them and
    // would take such a field for a plain one.
    if (type.Composite() || type.Code() == kAdt || type.Code() == kArray ||
        type.Code() == kEmbeddedTable || type.Code() == kRef) {
      fail(at, owner + " is " + CompositeName(type) + ", which this program cannot read");
    }
    const auto column = ColumnOf(type);
    if (!column) {
      fail(at,
           owner + " has the type word " + Hex32(type.raw) + ", which this program cannot read");
    }

    FieldDef def;
    auto& attrs = def.xmlAttributes;
    const std::string attrName = AttrNameOf(name);
    // Field names are matched without regard to case, and in the XML form
    // values are found by attribute name: two fields must differ in both.
    if (!attrNames_.insert(LowerAscii(attrName)).second) {
      fail(at, owner + " has the same name as an earlier field");
    }
    // Given only if characters were replaced, to keep the real name beside the attribute name.
    if (attrName != name) attrs.emplace_back("fieldname", name);
    attrs.emplace_back("attrname", attrName);
    attrs.emplace_back("fieldtype", column->first);
    if (attributes & kAttrReadOnly) attrs.emplace_back("readonly", "true");
    if (attributes & kAttrRequired) attrs.emplace_back("required", "true");
    if (attributes & kAttrHidden) attrs.emplace_back("hidden", "true");
    if (attributes & kAttrLinkField) attrs.emplace_back("linkfield", "true");
    // A width of 0 counts as none, while DECIMALS is kept even when it is 0.
    if (!width.empty() && width != "0") attrs.emplace_back("WIDTH", width);
    if (!decimals.empty()) attrs.emplace_back("DECIMALS", decimals);
    if (!subType.empty()) attrs.emplace_back("SUBTYPE", subType);
    try {
      InterpretFieldDef(def);
    } catch (const Error& e) {
      // The text is passed on with the descriptor's offset added.
      fail(at, e.what());
    }
    packet_.fields.push_back(std::move(def));
    layout_.push_back(column->second);
  }

  // Two properties get places of their own, and the others become parameters in the order they
  // were read.
  void readTableProperties() {
    unsigned count = 0;
    try {
      count = in_.U16();
    } catch (const Truncated& t) {
      throw truncatedInside(t, "the table properties");
    }
    for (unsigned k = 0; k < count; ++k) {
      const Property p = readProperty("the table");
      if (p.name == "AUTOINCVALUE") {
        const auto v = PropertyInteger(p);
        if (!v) fail(p.offset, "AUTOINCVALUE is no number");
        packet_.autoIncValue = *v;
      } else if (p.name == "CHANGE_LOG") {
        auto values = PropertyIntegers(p);
        if (!values) fail(p.offset, "CHANGE_LOG is no list of numbers");
        // Kept as plain numbers until resolveChangeLog, because the rows it refers to have not
        // been read yet.
        changeLog_ = std::move(*values);
        // Remembered for messages, as faults in the log come to light only after the cursor has
        // moved on.
        changeLogOffset_ = p.offset;
      } else if (auto text = PropertyText(p); text && IsXmlName(p.name)) {
        packet_.params.push_back({std::string(p.name), std::move(*text)});
      }
      // A property without a text form (raw bytes...) or whose name is no
      // attribute name cannot stand in the XML form's PARAMS: passed over.
    }
  }

  void readRows() {
    // The offset counts only if its flag is set. It is a cross-check, not a jump: reading goes on
    // from the cursor either way.
    if (hasDataOffset_ && in_.Pos() != dataOffset_) {
      fail(in_.Pos(), "the header says the rows begin at byte " + std::to_string(dataOffset_) +
                          ", the field definitions end at byte " + std::to_string(in_.Pos()));
    }
    // Two status bits a field, four fields a byte, rounded up: 5 fields take (5+3)/4 = 2 bytes.
    const std::size_t statusBytes = (columns_ + 3) / 4;
    // Every row takes at least its status bytes: a damaged count cannot
    // make the reader reserve more rows than the packet can hold.
    packet_.rows.reserve(std::min<std::size_t>(rowCount_, in_.Remaining() / (1 + statusBytes)));
    builder_.Resize(columns_);
    std::uint32_t r = 0;
    std::size_t f = columns_;  // the field being read; columns_ while reading the status
    try {
      for (; r < rowCount_; ++r) {
        f = columns_;
        const std::uint8_t status = in_.U8();
        const std::string_view fieldStatus = in_.Take(statusBytes);
        builder_.Reset();
        for (f = 0; f < columns_; ++f) {
          // Lowest bits first: field 5 is in byte 5/4 = 1, shifted down by 5%4*2 = 2. With 0 a
          // value follows in the row; with 2 it is to be taken from an earlier version; with 1 or
          // 3 nothing is read and the field stays as Reset() left it.
          const unsigned bits = (static_cast<unsigned char>(fieldStatus[f / 4]) >> (f % 4 * 2)) & 3;
          if (bits == 0) {
            readValue(f, r);
          } else if (bits == 2) {
            // Added by row and then by field, an order resolveNotChanged relies on.
            notChanged_.push_back({r, std::uint32_t(f)});
          }
        }
        packet_.rows.push_back({builder_.BuildIn(packet_.Arena()), status});
        // Tells the caller that the bytes up to here are done with, so no later step may go back
        // to them.
        progress_.At(in_.Pos());
      }
    } catch (const Truncated& t) {
      const std::string row = "row " + std::to_string(r + 1) + " of " + std::to_string(rowCount_);
      // `f` shows how far the row had come: equal to columns_ in the status, below it in a value.
      throw truncatedInside(t, f < columns_ ? valueName(f, r) : "the status of " + row);
    }
    // Leftover bytes mean that the layout was misread somewhere or the packet is damaged, so the
    // rows are not accepted.
    if (in_.Remaining() != 0) {
      fail(in_.Pos(), std::to_string(in_.Remaining()) + " bytes follow the last row");
    }
  }

  std::string valueName(std::size_t f, std::uint32_t r) const {
    return "the value of field '" + packet_.fields[f].name + "' in row " + std::to_string(r + 1);
  }

  [[noreturn]] void badValue(std::size_t at, std::size_t f, std::uint32_t r,
                             const std::string& why) const {
    fail(at, valueName(f, r) + " " + why);
  }

  // With a prefix width of 2, the bytes 05 00 announce 5 bytes of value; a fixed column takes its
  // size directly.
  std::string_view take(const Column& c) {
    return in_.Take(c.varying ? std::size_t(in_.Unsigned(c.size)) : c.size);
  }

  // Must consume exactly the bytes of the value. Nothing in the row marks where the next one
  // starts, so an error here would shift everything after it.
  void readValue(std::size_t f, std::uint32_t r) {
    const Column& c = layout_[f];
    const std::size_t at = in_.Pos();
    switch (c.decode) {
      case Decode::Int:
        builder_.SetInt(f, SignExtend(in_.Unsigned(c.size), c.size));
        break;
      case Decode::UInt: {
        const std::uint64_t v = in_.Unsigned(c.size);
        // Integers are held as signed 64-bit numbers, so the upper half of "ui8" does not fit.
        if (v > std::uint64_t(INT64_MAX)) badValue(at, f, r, "is out of range");
        builder_.SetInt(f, static_cast<std::int64_t>(v));
        break;
      }
      case Decode::Bool:
        builder_.SetBool(f, in_.Unsigned(c.size) != 0);
        break;
      case Decode::Float8:
        builder_.SetFloat(f, ReadDouble(in_.Take(8)));
        break;
      case Decode::Float10: {
        const std::string_view b = in_.Take(10);
        builder_.SetFloat(
            f, Extended80::FromBytes(reinterpret_cast<const unsigned char*>(b.data())).ToDouble());
        break;
      }
      case Decode::Single: {
        float v;
        // Copied because the four bytes may not be aligned; the value is then widened to double.
        std::memcpy(&v, in_.Take(4).data(), sizeof v);
        builder_.SetFloat(f, v);
        break;
      }
      case Decode::Date: {
        const auto day = SignExtend(in_.Unsigned(4), 4);
        // Dates and times are held as text, written straight into the field's buffer; false means
        // that the number stands for no such value.
        if (!AppendDateText(builder_.RawBuffer(f), day)) {
          badValue(at, f, r, "(day " + std::to_string(day) + ") is no date");
        }
        break;
      }
      case Decode::Time: {
        const auto ms = SignExtend(in_.Unsigned(4), 4);
        if (!AppendTimeText(builder_.RawBuffer(f), ms)) {
          badValue(at, f, r, "(" + std::to_string(ms) + " ms) is no time of day");
        }
        break;
      }
      case Decode::Timestamp:
        if (!AppendTimestampText(builder_.RawBuffer(f), ReadDouble(in_.Take(8)))) {
          badValue(at, f, r, "is no date and time");
        }
        break;
      case Decode::Bcd: {
        const BcdText result = AppendBcdText(builder_.RawBuffer(f), in_.Take(kBcdValueSize));
        if (result == BcdText::Invalid) badValue(at, f, r, "is no packed decimal");
        // A blank decimal is no error: the field becomes null.
        if (result == BcdText::Blank) builder_.SetNull(f);
        break;
      }
      case Decode::String:
        builder_.SetRaw(f, StripTrailingNuls(take(c)));
        break;
      case Decode::Unicode: {
        const std::string_view s = take(c);
        std::string& out = builder_.RawBuffer(f);
        // The converted text goes into the field's own buffer, and NULs at its end are then cut
        // off there.
        if (!AppendUtf16AsCp1251(out, s)) badValue(at, f, r, "has an odd number of bytes");
        while (!out.empty() && out.back() == '\0') out.pop_back();
        break;
      }
      case Decode::Bytes:
        // NULs at the end are kept, as they may be part of the data.
        builder_.SetRaw(f, take(c));
        break;
      case Decode::Blob: {
        // Read here and not by take(), which would treat the mark in bit 31 as part of the length.
        const std::uint32_t length = in_.U32();
        // Bit 31 marks a value that was never fetched: no bytes follow. An
        // empty BLOB is held as null, as the engine does.
        if ((length & 0x80000000u) || length == 0) break;
        builder_.SetRaw(f, in_.Take(length));
        break;
      }
    }
  }

  // Turns the numbers into entries of three: 5, 1, 8 says that row 5 is a modification (8) of row
  // 1.
  void resolveChangeLog() {
    if (changeLog_.empty()) return;
    if (changeLog_.size() % 3 != 0) fail(changeLogOffset_, "CHANGE_LOG is not a list of triples");
    const std::int64_t rows = std::int64_t(packet_.rows.size());
    packet_.changeLog.reserve(changeLog_.size() / 3);
    for (std::size_t i = 0; i < changeLog_.size(); i += 3) {
      const std::int64_t row = changeLog_[i], previous = changeLog_[i + 1];
      const std::int64_t action = changeLog_[i + 2];
      // Checked as signed 64-bit numbers before the casts below cut them to 32 bits. A previous
      // row of 0 means none. After this, row - 1 is a valid index.
      if (row < 1 || row > rows || previous < 0 || previous > rows || action < 0 ||
          action > 0xFFFFFFFFLL) {
        fail(changeLogOffset_, "CHANGE_LOG names a row that does not exist");
      }
      packet_.changeLog.push_back(
          {std::uint32_t(row), std::uint32_t(previous), std::uint32_t(action)});
    }
  }

  // A field marked "not changed" holds the value of the version before the
  // row's modification (BLOBs are not written twice); without such a
  // version it was never assigned and is null.
  void resolveNotChanged() {
    if (notChanged_.empty()) return;
    // Filled in log order, so if a row is listed as modified twice, the last entry counts.
    std::vector<std::uint32_t> previous(packet_.rows.size(), 0);  // 1-based, 0 = none
    for (const auto& e : packet_.changeLog) {
      if (e.action == kChangeModify) previous[e.row - 1] = e.previous;
    }
    const auto key = [&](std::uint32_t row, std::uint32_t field) {
      // Unique because `field` is below columns_: with 10 columns, row 3 and field 4 give 34.
      return std::uint64_t{row} * columns_ + field;
    };
    std::unordered_set<std::uint64_t> marked;
    marked.reserve(notChanged_.size());
    for (const auto& [row, field] : notChanged_) marked.insert(key(row, field));

    // The row (1-based) whose stored value a marked field takes, 0 for null.
    std::unordered_map<std::uint64_t, std::uint32_t> source;
    std::vector<std::uint32_t> chain;
    for (const auto& [row, field] : notChanged_) {
      chain.clear();
      // `current` is 0-based, while `found` and `previous` are 1-based so that 0 can mean none.
      std::uint32_t current = row, found = 0;
      for (;;) {
        // Answers of earlier walks are used again, so long histories are not followed afresh for
        // each version.
        const auto known = source.find(key(current, field));
        if (known != source.end()) {
          found = known->second;
          break;
        }
        // The first version not marked holds the field's own state, so the walk ends there.
        if (!marked.count(key(current, field))) {
          found = current + 1;
          break;
        }
        chain.push_back(current);
        // A walk without repeats cannot visit more cells of one field than there are rows, so a
        // longer one must be going round.
        if (chain.size() > packet_.rows.size()) {
          fail(changeLogOffset_, "CHANGE_LOG links the versions of a record in a circle");
        }
        // No earlier version: `found` stays 0 and the field stays null.
        if (previous[current] == 0) break;
        current = previous[current] - 1;
      }
      // All cells passed share one answer. If row 7 replaces row 5, row 5 replaces row 1 and both
      // are marked, both take the value of row 1.
      for (std::uint32_t r : chain) source[key(r, field)] = found;
    }

    RecordBuilder builder;
    // Marks of one row stand together, so each record is unpacked and rebuilt once, however many
    // fields it takes over.
    for (std::size_t i = 0; i < notChanged_.size();) {
      const std::uint32_t row = notChanged_[i].row;
      builder.Load(packet_.rows[row].record);
      for (; i < notChanged_.size() && notChanged_[i].row == row; ++i) {
        const std::uint32_t field = notChanged_[i].field;
        const std::uint32_t from = source[key(row, field)];
        // The source cell is never a marked one, so this loop does not change it and the order of
        // the rows makes no difference.
        if (from != 0) builder.SetRaw(field, packet_.rows[from - 1].record.Raw(field));
      }
      packet_.rows[row].record = builder.Build();
    }
  }

  struct Cell {
    std::uint32_t row;  // 0-based
    std::uint32_t field;
  };

  // A view only: the caller's bytes must stay in place until Read() returns.
  std::string_view bytes_;
  ByteCursor in_;
  Datapacket packet_;
  unsigned columns_ = 0;
  std::uint32_t rowCount_ = 0;
  bool hasDataOffset_ = false;
  std::uint32_t dataOffset_ = 0;
  std::vector<Column> layout_;
  std::unordered_set<std::string> attrNames_;
  RecordBuilder builder_;
  std::vector<std::int64_t> changeLog_;
  std::size_t changeLogOffset_ = 0;
  // Cells whose value must come from an earlier version, collected by readRows.
  std::vector<Cell> notChanged_;
  ReadProgress progress_;
};

}  // namespace

// The empty function counts as false below, so no progress is reported.
Datapacket ReadBinaryDatapacket(std::string_view bytes) { return ReadBinaryDatapacket(bytes, {}); }

Datapacket ReadBinaryDatapacket(std::string_view bytes,
                                const std::function<void(std::size_t)>& done) {
  try {
    // The reader keeps a pointer to `done`, which is valid because it lives only within this
    // expression. Truncated needs no handler here, as each step turns it into a ReadFailure
    // itself.
    return BinaryPacketReader(bytes, done ? &done : nullptr).Read();
  } catch (const ReadFailure& f) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "%1 (at byte %2: %3)"),
                        {Message(f.message), std::to_string(f.offset), f.reason}));
  }
}

}  // namespace waybook
