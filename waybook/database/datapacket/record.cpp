/*
 * Packs the field values of a row into one block of bytes, and checks such blocks when they are
 * read back. RecordBuilder keeps a null flag and bytes for each field; Build and BuildIn lay them
 * out as a 2-byte head, a null bitmap, one offset more than there are fields, and the payload. A
 * Record points at its block through data_, whether it owns the block through own_ or only borrows
 * it. Resize or Load must set the field count first, since the setters do not check the index.
 */
#include "database/datapacket/record.h"

#include <utility>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"

namespace waybook {

void RecordBuilder::Resize(size_t fieldCount) {
  slots_.resize(fieldCount);
  Reset();
}

void RecordBuilder::Reset() {
  for (auto& slot : slots_) {
    slot.null = true;
    slot.bytes.clear();
  }
}

void RecordBuilder::Load(const Record& record) {
  slots_.resize(record.FieldCount());
  for (size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].null = record.IsNull(i);
    slots_[i].bytes.assign(record.Raw(i));
  }
}

// An owning source is copied in full; a borrowing one shares its pointer, so that memory must
// outlive both records. The new block is filled before own_ is replaced, so a failed allocation
// leaves this record as it was.
Record& Record::operator=(const Record& other) {
  if (this == &other) return *this;
  if (other.own_) {
    auto copy = std::make_unique<char[]>(other.size_);
    std::memcpy(copy.get(), other.data_, other.size_);
    own_ = std::move(copy);
    data_ = own_.get();
  } else {
    own_.reset();
    data_ = other.data_;
  }
  size_ = other.size_;
  return *this;
}

Record Record::OwnedCopy() const {
  Record copy;
  if (size_ == 0) return copy;
  copy.own_ = std::make_unique<char[]>(size_);
  std::memcpy(copy.own_.get(), data_, size_);
  copy.data_ = copy.own_.get();
  copy.size_ = size_;
  return copy;
}

// Empty input gives an empty record, while a malformed block gives nullopt. The record borrows the
// input during the checks, and the result is a copy that does not depend on it.
std::optional<Record> Record::FromBytes(std::string_view bytes) {
  Record record;
  if (bytes.empty()) return record;
  if (bytes.size() < 2) return std::nullopt;
  record.data_ = bytes.data();
  record.size_ = bytes.size();
  const std::uint16_t head = record.readU16(0);
  const size_t n = head & kFieldCountMask;
  const size_t width = (head & kNarrowOffsets) ? 2 : 4;
  const size_t offsets = 2 + (n + 7) / 8;
  // Three fields with narrow offsets: the offsets start at 2 + 1 = 3 and the payload at 3 + 2 * 4
  // = 11. The size check below must come before any offset is read.
  const size_t payload = offsets + width * (n + 1);
  if (payload > bytes.size()) return std::nullopt;
  const auto offsetAt = [&](size_t i) -> size_t {
    return width == 2 ? record.readU16(offsets + 2 * i) : record.readU32(offsets + 4 * i);
  };
  size_t previous = 0;
  for (size_t i = 0; i <= n; ++i) {
    const size_t offset = offsetAt(i);
    // Offsets may repeat (an empty field) but not go back, or a field would have a negative
    // length.
    if (offset < previous || payload + offset > bytes.size()) return std::nullopt;
    previous = offset;
  }
  // The last offset must land exactly on the end, so a block with bytes left over is refused.
  if (payload + previous != bytes.size()) return std::nullopt;
  return record.OwnedCopy();
}

Record& Record::operator=(Record&& other) noexcept {
  if (this == &other) return *this;
  own_ = std::move(other.own_);
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  return *this;
}

size_t RecordBuilder::payloadSize() const {
  size_t payload = 0;
  for (const auto& slot : slots_) payload += slot.bytes.size();
  return payload;
}

size_t RecordBuilder::packedSize() const {
  const size_t n = slots_.size();
  const size_t payload = payloadSize();
  // Offsets are at most 32 bits wide, and the field count shares the head with the narrow flag.
  if (payload > 0xFFFFFFF0u || n > Record::kFieldCountMask)
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "A record is too large")));
  return 2 + (n + 7) / 8 + offsetWidth(payload) * (n + 1) + payload;
}

// The last offset equals the payload size, so 65535 still fits in 2 bytes and 65536 needs 4.
size_t RecordBuilder::offsetWidth(size_t payload) { return payload <= 0xFFFF ? 2 : 4; }

// Needs packedSize() bytes at d. Numbers are stored in the machine's own byte order.
void RecordBuilder::packInto(char* d) const {
  const size_t n = slots_.size();
  const size_t bitmap = (n + 7) / 8;
  const size_t width = offsetWidth(payloadSize());
  const auto head = static_cast<std::uint16_t>(n | (width == 2 ? Record::kNarrowOffsets : 0));
  std::memcpy(d, &head, 2);
  std::memset(d + 2, 0, bitmap);
  size_t offsetPos = 2 + bitmap;
  size_t payloadPos = offsetPos + width * (n + 1);
  std::uint32_t offset = 0;
  const auto putOffset = [&] {
    if (width == 2) {
      const auto narrow = static_cast<std::uint16_t>(offset);
      std::memcpy(d + offsetPos, &narrow, 2);
    } else {
      std::memcpy(d + offsetPos, &offset, 4);
    }
    offsetPos += width;
  };
  for (size_t i = 0; i < n; ++i) {
    // Field 10 sets bit 2 of the bitmap's second byte. The bit is what tells a null from an empty
    // value, as both have no payload.
    if (slots_[i].null) d[2 + i / 8] = char(d[2 + i / 8] | (1 << (i % 8)));
    putOffset();
    const auto& bytes = slots_[i].bytes;
    if (!bytes.empty()) std::memcpy(d + payloadPos, bytes.data(), bytes.size());
    payloadPos += bytes.size();
    offset += static_cast<std::uint32_t>(bytes.size());
  }
  // The closing offset marks where the last field ends; each field runs from its own offset to the
  // next.
  putOffset();
}

Record RecordBuilder::Build() const {
  Record record;
  const size_t size = packedSize();
  // Skipping the zero fill is fine because packInto writes each byte of the block.
  record.own_ = std::make_unique_for_overwrite<char[]>(size);
  packInto(record.own_.get());
  record.data_ = record.own_.get();
  record.size_ = size;
  return record;
}

// The record does not own its block, so it is valid only as long as the arena keeps that memory.
Record RecordBuilder::BuildIn(BumpArena& arena) const {
  Record record;
  const size_t size = packedSize();
  char* block = arena.Allocate(size);
  packInto(block);
  record.data_ = block;
  record.size_ = size;
  return record;
}

// Anything not exactly 8 bytes long, such as a null or a boolean, reads as 0, so 0 does not prove
// that a value is there.
std::int64_t RecordBuilder::Int(size_t field) const {
  std::int64_t v = 0;
  if (slots_[field].bytes.size() == sizeof v) std::memcpy(&v, slots_[field].bytes.data(), sizeof v);
  return v;
}

double RecordBuilder::Float(size_t field) const {
  double v = 0;
  if (slots_[field].bytes.size() == sizeof v) std::memcpy(&v, slots_[field].bytes.data(), sizeof v);
  return v;
}

void RecordBuilder::SetNull(size_t field) {
  slots_[field].null = true;
  slots_[field].bytes.clear();
}

void RecordBuilder::SetInt(size_t field, std::int64_t value) {
  auto& slot = slots_[field];
  slot.null = false;
  slot.bytes.assign(reinterpret_cast<const char*>(&value), sizeof value);
}

void RecordBuilder::SetFloat(size_t field, double value) {
  auto& slot = slots_[field];
  slot.null = false;
  slot.bytes.assign(reinterpret_cast<const char*>(&value), sizeof value);
}

void RecordBuilder::SetBool(size_t field, bool value) {
  auto& slot = slots_[field];
  slot.null = false;
  slot.bytes.assign(1, value ? char(1) : char(0));
}

void RecordBuilder::SetRaw(size_t field, std::string_view bytes) {
  auto& slot = slots_[field];
  slot.null = false;
  slot.bytes.assign(bytes);
}

// The field is already non-null and empty on return, and the caller fills it in place. Resizing
// the slots can invalidate the reference.
std::string& RecordBuilder::RawBuffer(size_t field) {
  auto& slot = slots_[field];
  slot.null = false;
  slot.bytes.clear();
  return slot.bytes;
}

}  // namespace waybook
