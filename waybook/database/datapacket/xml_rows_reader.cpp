// The rows of an XML datapacket: each ROW into a record, and on a large file
// the second half of them on another thread.

#include <algorithm>
#include <exception>
#include <new>
#include <thread>

#include "database/datapacket/error.h"
#include "database/datapacket/value_text.h"
#include "database/datapacket/xml_packet_reader.h"

namespace waybook::xml_reading {

void XmlPacketReader::readRowData() {
  if (scanner_.SelfClosing()) return;
  startRowsPart();
  readRows();
  dropRowsPart();  // the rows ended before the place the part began
}

void XmlPacketReader::readRows() {
  const std::size_t rowsBegin = scanner_.Offset();
  while (nextChild()) {
    if (stop_ && stop_->stop_requested()) throw Stopped{};
    if (part_ && scanner_.Offset() >= partFrom_) {
      if (scanner_.Offset() == partFrom_ && scanner_.Name() == "ROW") {
        takeOverRowsPart();
        return;
      }
      dropRowsPart();  // the part began inside something else
    }
    if (scanner_.Name() != "ROW") {
      scanner_.SkipElement();
      continue;
    }
    readRow();
    if (packet_.rows.size() == kRowsMeasured) reserveRows(rowsBegin);
    scanner_.SkipElement();
    progress_.At(scanner_.Offset());
  }
}

void XmlPacketReader::reserveRows(std::size_t rowsBegin) {
  const std::size_t read = scanner_.Offset() - rowsBegin;
  if (read == 0 || totalSize_ <= rowsBegin) return;
  const double perRow = double(read) / double(kRowsMeasured);
  try {
    packet_.rows.reserve(std::size_t(1.25 * double(totalSize_ - rowsBegin) / perRow) + 64);
  } catch (const std::bad_alloc&) {
    // The estimate was too much for the system: the array grows as needed.
  }
}

long XmlPacketReader::findField(const XmlAttribute& attr, std::size_t& hint) const {
  // A row leaves out its null fields: the name is usually a few fields on.
  // Names are compared by their first 8 bytes, taken as they were scanned,
  // and their lengths; longer names then by the rest.
  const std::string_view attrName = attr.name;
  for (std::size_t f = hint; f < fieldNames_.size() && f < hint + 4; ++f) {
    const FieldName& name = fieldNames_[f];
    if (name.word == attr.nameWord && name.text.size() == attrName.size() &&
        (attrName.size() <= 8 || std::string_view(name.text).substr(8) == attrName.substr(8))) {
      hint = f + 1;
      return long(f);
    }
  }
  return findFieldAnywhere(attrName, hint);
}

long XmlPacketReader::findFieldAnywhere(std::string_view attrName, std::size_t& hint) const {
  auto it = fieldByAttr_.find(std::string(attrName));
  if (it == fieldByAttr_.end()) return -1;
  hint = it->second + 1;
  return long(it->second);
}

void XmlPacketReader::readRow() {
  builder_.Reset();
  std::fill(seen_.begin(), seen_.end(), false);
  std::uint8_t status = 0;
  std::size_t hint = 0;
  for (const auto& attr : scanner_.Attributes()) {
    const long f = findField(attr, hint);
    if (f < 0) {
      if (!rowStateIsField_ && attr.name == "RowState") status = parseRowState(attr.rawValue);
      continue;  // attributes of no field are not kept
    }
    seen_[std::size_t(f)] = true;
    readValue(std::size_t(f), attr.rawValue, attr.hasReference);
  }
  if (status & kRowModified) {
    for (std::size_t f = 0; f < seen_.size(); ++f) {
      if (!seen_[f] && packet_.fields[f].fieldType == "bin.hex") {
        inheritedBlobs_.push_back({packet_.rows.size(), f});
      }
    }
  }
  packet_.rows.push_back({builder_.BuildIn(packet_.Arena()), status});
}

std::uint8_t XmlPacketReader::parseRowState(std::string_view raw) {
  std::int64_t v;
  if (!ParseInteger(raw, v) || v < 0 || v > 255) {
    throw ReadFailure{kMismatchInDatapacket, scanner_.Offset(),
                      "RowState '" + std::string(raw) + "' is no record status"};
  }
  return static_cast<std::uint8_t>(v);
}

void XmlPacketReader::badValue(std::size_t field, std::string_view text, const char* what) {
  std::string shown(text.substr(0, 40));
  if (text.size() > 40) shown += "...";
  throw ReadFailure{kMismatchInDatapacket, scanner_.Offset(),
                    "field '" + packet_.fields[field].name + "': '" + shown + "' " + what};
}

void XmlPacketReader::readValue(std::size_t field, std::string_view raw, bool hasReference) {
  const FieldDef& def = packet_.fields[field];
  std::string_view text = raw;
  if (hasReference) {
    scratch_.clear();
    unescape(scratch_, raw);
    text = scratch_;
  }
  switch (def.kind) {
    case FieldKind::Integer: {
      std::int64_t v;
      if (!ParseInteger(text, v)) badValue(field, text, "is no integer");
      const auto [lo, hi] = integerRanges_[field];
      if (v < lo || v > hi) badValue(field, text, "is out of range");
      builder_.SetInt(field, v);
      break;
    }
    case FieldKind::Boolean: {
      const char c = text.empty() ? 0 : text[0];
      if (c == 'T' || c == 't') {
        builder_.SetBool(field, true);
      } else if (c == 'F' || c == 'f') {
        builder_.SetBool(field, false);
      } else {
        badValue(field, text, "is no boolean");
      }
      break;
    }
    case FieldKind::Float: {
      double v;
      if (!ParseFloat(text, v)) badValue(field, text, "is no number");
      builder_.SetFloat(field, v);
      break;
    }
    case FieldKind::Bytes: {
      std::string& out = builder_.RawBuffer(field);
      if (!DecodeBase64(text, out)) badValue(field, text, "is no Base64");
      break;
    }
    case FieldKind::Text:
    case FieldKind::Verbatim:
      builder_.SetRaw(field, text);
      break;
  }
}

// Where a ROW tag seems to begin in `text`, or npos.
namespace {

std::size_t findRowTag(std::string_view text) {
  for (std::size_t at = text.find("<ROW"); at != std::string_view::npos;
       at = text.find("<ROW", at + 1)) {
    if (at + 4 < text.size() &&
        (text[at + 4] == ' ' || text[at + 4] == '\t' || text[at + 4] == '\r' ||
         text[at + 4] == '\n' || text[at + 4] == '/' || text[at + 4] == '>')) {
      return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

// The second half of the rows of a large file, read on another thread from
// the first place after the middle of the file where a ROW tag seems to
// begin. It is taken only when the reading of the first half arrives at a
// ROW tag at exactly that place (so the place was no part of a value, a
// comment or another element): then both halves read exactly what one
// reading from the start would have, the same failure included.
struct RowsPart {
  RowsPart(FileWindow& file, std::size_t middle, const XmlPacketReader& whole)
      : window(file, middle),
        rowTag(findRowTag(window.Text())),
        from(middle + rowTag),
        done([this, middle](std::size_t offset) { window.DoneBefore(offset - middle); }),
        reader(window, middle, rowTag, &done, whole.totalSize_) {
    if (rowTag == std::string_view::npos) return;  // no part to read
    reader.packet_.fields = whole.packet_.fields;
    reader.prepareFieldLookup();
    thread = std::jthread([this](std::stop_token stop) {
      try {
        reader.stop_ = &stop;
        reader.readRows();
      } catch (const XmlPacketReader::Stopped&) {
      } catch (...) {
        failure = std::current_exception();
      }
    });
  }

  bool Started() const { return thread.joinable(); }

  FileWindow window;
  std::size_t rowTag;  // in the window
  std::size_t from;    // in the file
  std::function<void(std::size_t)> done;
  XmlPacketReader reader;
  std::exception_ptr failure;
  std::jthread thread;  // last: stopped and joined before the rest goes
};

// The constructors and the destructor stand here, where a rows part is a
// complete type.
XmlPacketReader::XmlPacketReader(std::string_view text,
                                 const std::function<void(std::size_t)>* done)
    : scanner_(text), progress_(done), totalSize_(text.size()) {}

XmlPacketReader::XmlPacketReader(FileWindow& file, const std::function<void(std::size_t)>* done,
                                 std::size_t parallelFrom)
    : XmlPacketReader(file, 0, 0, done, file.FileSize()) {
  file_ = &file;
  parallelFrom_ = parallelFrom;
}

XmlPacketReader::XmlPacketReader(FileWindow& window, std::size_t base, std::size_t start,
                                 const std::function<void(std::size_t)>* done,
                                 std::size_t totalSize)
    : scanner_(
          window.Text(), [&window] { return window.More(); }, base, start),
      progress_(done),
      totalSize_(totalSize) {}

XmlPacketReader::~XmlPacketReader() = default;

void XmlPacketReader::startRowsPart() {
  // One part a packet: a part taken over holds the window read from now on.
  if (!file_ || taken_ || totalSize_ < parallelFrom_ || std::thread::hardware_concurrency() < 2) {
    return;
  }
  const std::size_t rowsBegin = scanner_.Offset();
  if (rowsBegin >= totalSize_) return;
  const std::size_t middle = rowsBegin + (totalSize_ - rowsBegin) / 2;
  try {
    part_ = std::make_unique<RowsPart>(*file_, middle, *this);
    if (!part_->Started()) part_.reset();
    if (part_) partFrom_ = part_->from;
  } catch (const std::exception&) {
    // Out of memory or threads: the rows are read on this thread alone.
    part_.reset();
  }
}

void XmlPacketReader::dropRowsPart() { part_.reset(); }

void XmlPacketReader::takeOverRowsPart() {
  taken_ = std::move(part_);
  taken_->thread.join();
  if (taken_->failure) std::rethrow_exception(taken_->failure);
  XmlPacketReader& rest = taken_->reader;
  const std::size_t first = packet_.rows.size();
  packet_.rows.reserve(first + rest.packet_.rows.size());
  for (PacketRow& row : rest.packet_.rows) packet_.rows.push_back(std::move(row));
  rest.packet_.rows.clear();
  if (rest.packet_.arena) packet_.Arena().Adopt(*rest.packet_.arena);
  for (const auto& [row, field] : rest.inheritedBlobs_)
    inheritedBlobs_.push_back({first + row, field});
  // Reading goes on after the rows where the part stopped, in its window,
  // which is told how far it got.
  std::swap(scanner_, rest.scanner_);
  progress_ = rest.progress_;
}

}  // namespace waybook::xml_reading
