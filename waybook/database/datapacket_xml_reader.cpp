#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>

#include "database/cp1251.h"
#include "database/datapacket_xml.h"
#include "database/error.h"
#include "database/read_progress.h"
#include "database/value_text.h"
#include "database/xml_scanner.h"

namespace waybook {
namespace {

using Token = XmlScanner::Token;

// Raised inside the reader; turned into an Error with the engine's message.
struct ReadFailure {
  const char* message;
  std::size_t offset;
  std::string reason;
};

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

struct RowsPart;

class XmlPacketReader {
 public:
  XmlPacketReader(std::string_view text, const std::function<void(std::size_t)>* done)
      : scanner_(text), progress_(done), totalSize_(text.size()) {}
  // Over a file, whose rows are read on two threads when the file is at
  // least `parallelFrom` bytes long.
  XmlPacketReader(FileWindow& file, const std::function<void(std::size_t)>* done,
                  std::size_t parallelFrom)
      : XmlPacketReader(file, 0, 0, done, file.FileSize()) {
    file_ = &file;
    parallelFrom_ = parallelFrom;
  }
  // Over the part of a file of `totalSize` bytes that `window` holds from
  // `base` on, reading from `start` in it (see RowsPart).
  XmlPacketReader(FileWindow& window, std::size_t base, std::size_t start,
                  const std::function<void(std::size_t)>* done, std::size_t totalSize)
      : scanner_(
            window.Text(), [&window] { return window.More(); }, base, start),
        progress_(done),
        totalSize_(totalSize) {}
  XmlPacketReader(const XmlPacketReader&) = delete;
  XmlPacketReader& operator=(const XmlPacketReader&) = delete;
  ~XmlPacketReader();

  Datapacket Read() {
    if (scanner_.Next() != Token::StartTag || scanner_.Name() != "DATAPACKET") {
      throw ReadFailure{kMismatchInDatapacket, scanner_.Offset(), "no DATAPACKET element"};
    }
    if (scanner_.SelfClosing()) {
      throw ReadFailure{kNoMetaData, scanner_.Offset(), "empty DATAPACKET"};
    }
    bool haveMetadata = false;
    while (nextChild()) {
      if (scanner_.Name() == "METADATA") {
        readMetadata();
        haveMetadata = true;
      } else if (scanner_.Name() == "ROWDATA") {
        if (!haveMetadata) {
          throw ReadFailure{kNoMetaData, scanner_.Offset(), "ROWDATA before METADATA"};
        }
        readRowData();
      } else {
        scanner_.SkipElement();
      }
    }
    if (!haveMetadata) throw ReadFailure{kNoMetaData, scanner_.Offset(), "no METADATA element"};
    resolveChangeLog();
    resolveUnchangedBlobs();
    return std::move(packet_);
  }

 private:
  // Moves to the next child element of the element being read; false at
  // that element's end tag.
  bool nextChild() {
    const Token t = scanner_.Next();
    if (t == Token::End) {
      throw ReadFailure{kMismatchInDatapacket, scanner_.Offset(), "unexpected end of data"};
    }
    return t == Token::StartTag;
  }

  void readMetadata() {
    if (scanner_.SelfClosing()) {
      throw ReadFailure{kNoMetaData, scanner_.Offset(), "no field definitions"};
    }
    bool haveFields = false;
    while (nextChild()) {
      if (scanner_.Name() == "FIELDS") {
        readFields();
        haveFields = true;
      } else if (scanner_.Name() == "PARAMS") {
        readParams();
        scanner_.SkipElement();
      } else {
        scanner_.SkipElement();
      }
    }
    if (!haveFields || packet_.fields.empty()) {
      throw ReadFailure{kNoMetaData, scanner_.Offset(), "no field definitions"};
    }
    prepareFieldLookup();
  }

  void readFields() {
    if (scanner_.SelfClosing()) return;
    while (nextChild()) {
      if (scanner_.Name() != "FIELD") {
        scanner_.SkipElement();
        continue;
      }
      FieldDef def;
      for (const auto& attr : scanner_.Attributes()) {
        std::string value;
        unescape(value, attr.rawValue);
        def.xmlAttributes.emplace_back(std::string(attr.name), std::move(value));
      }
      const std::size_t at = scanner_.Offset();
      try {
        InterpretFieldDef(def);
      } catch (const Error& e) {
        throw ReadFailure{kMismatchInDatapacket, at, e.what()};
      }
      packet_.fields.push_back(std::move(def));
      scanner_.SkipElement();
    }
  }

  void readParams() {
    for (const auto& attr : scanner_.Attributes()) {
      std::string value;
      unescape(value, attr.rawValue);
      if (attr.name == "AUTOINCVALUE") {
        std::int64_t v;
        if (!ParseInteger(value, v)) {
          throw ReadFailure{kMismatchInDatapacket, scanner_.Offset(),
                            "AUTOINCVALUE '" + value + "' is no number"};
        }
        packet_.autoIncValue = v;
      } else if (attr.name == "CHANGE_LOG") {
        changeLogText_ = std::move(value);
        changeLogOffset_ = scanner_.Offset();
      } else {
        packet_.params.push_back({std::string(attr.name), std::move(value)});
      }
    }
  }

  void prepareFieldLookup() {
    fieldByAttr_.clear();
    for (std::size_t i = 0; i < packet_.fields.size(); ++i) {
      fieldByAttr_.emplace(packet_.fields[i].attrName, i);
    }
    rowStateIsField_ = fieldByAttr_.count("RowState") > 0;
    builder_.Resize(packet_.fields.size());
    seen_.assign(packet_.fields.size(), false);
  }

  void readRowData() {
    if (scanner_.SelfClosing()) return;
    startRowsPart();
    readRows();
    dropRowsPart();  // the rows ended before the place the part began
  }

  // The rows of a ROWDATA element, up to its end tag; or up to the place
  // where the rows part began, which then takes over.
  void readRows() {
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

  void startRowsPart();
  void takeOverRowsPart();
  void dropRowsPart();

  // Room for the rows the rest of the text holds if they are like the first
  // ones, and some more: the array is not copied as it grows, and room
  // never filled costs no memory.
  void reserveRows(std::size_t rowsBegin) {
    const std::size_t read = scanner_.Offset() - rowsBegin;
    if (read == 0 || totalSize_ <= rowsBegin) return;
    const double perRow = double(read) / double(kRowsMeasured);
    try {
      packet_.rows.reserve(std::size_t(1.25 * double(totalSize_ - rowsBegin) / perRow) + 64);
    } catch (const std::bad_alloc&) {
      // The estimate was too much for the system: the array grows as needed.
    }
  }

  // The field a ROW attribute names, or -1. Rows usually list their
  // attributes in field order, so the field after the last one is tried first.
  long findField(std::string_view attrName, std::size_t& hint) const {
    const auto& fields = packet_.fields;
    if (hint < fields.size() && fields[hint].attrName == attrName) return long(hint++);
    auto it = fieldByAttr_.find(std::string(attrName));
    if (it == fieldByAttr_.end()) return -1;
    hint = it->second + 1;
    return long(it->second);
  }

  void readRow() {
    builder_.Reset();
    std::fill(seen_.begin(), seen_.end(), false);
    std::uint8_t status = 0;
    std::size_t hint = 0;
    for (const auto& attr : scanner_.Attributes()) {
      const long f = findField(attr.name, hint);
      if (f < 0) {
        if (!rowStateIsField_ && attr.name == "RowState") status = parseRowState(attr.rawValue);
        continue;  // attributes of no field are not kept
      }
      seen_[std::size_t(f)] = true;
      readValue(std::size_t(f), attr.rawValue);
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

  std::uint8_t parseRowState(std::string_view raw) {
    std::int64_t v;
    if (!ParseInteger(raw, v) || v < 0 || v > 255) {
      throw ReadFailure{kMismatchInDatapacket, scanner_.Offset(),
                        "RowState '" + std::string(raw) + "' is no record status"};
    }
    return static_cast<std::uint8_t>(v);
  }

  [[noreturn]] void badValue(std::size_t field, std::string_view text, const char* what) {
    std::string shown(text.substr(0, 40));
    if (text.size() > 40) shown += "...";
    throw ReadFailure{kMismatchInDatapacket, scanner_.Offset(),
                      "field '" + packet_.fields[field].name + "': '" + shown + "' " + what};
  }

  void readValue(std::size_t field, std::string_view raw) {
    const FieldDef& def = packet_.fields[field];
    std::string_view text = raw;
    if (raw.find('&') != std::string_view::npos) {
      scratch_.clear();
      unescape(scratch_, raw);
      text = scratch_;
    }
    switch (def.kind) {
      case FieldKind::Integer: {
        std::int64_t v;
        if (!ParseInteger(text, v)) badValue(field, text, "is no integer");
        const auto [lo, hi] = IntegerRange(def.fieldType);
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

  void unescape(std::string& out, std::string_view raw) {
    try {
      AppendUnescaped(out, raw);
    } catch (const XmlSyntaxError& e) {
      throw ReadFailure{kMismatchInDatapacket, scanner_.Offset(), e.reason};
    }
  }

  void resolveChangeLog() {
    if (changeLogText_.empty()) return;
    std::vector<std::uint32_t> numbers;
    std::size_t pos = 0;
    const std::string_view text = changeLogText_;
    while (pos < text.size()) {
      while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
      if (pos >= text.size()) break;
      std::size_t end = pos;
      while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
      std::int64_t v;
      if (!ParseInteger(text.substr(pos, end - pos), v) || v < 0 || v > 0xFFFFFFFFLL) {
        throw ReadFailure{kMismatchInDatapacket, changeLogOffset_, "CHANGE_LOG holds no numbers"};
      }
      numbers.push_back(static_cast<std::uint32_t>(v));
      pos = end;
    }
    if (numbers.size() % 3 != 0) {
      throw ReadFailure{kMismatchInDatapacket, changeLogOffset_,
                        "CHANGE_LOG is not a list of triples"};
    }
    const std::size_t rows = packet_.rows.size();
    for (std::size_t i = 0; i < numbers.size(); i += 3) {
      const ChangeEntry e{numbers[i], numbers[i + 1], numbers[i + 2]};
      if (e.row == 0 || e.row > rows || e.previous > rows) {
        throw ReadFailure{kMismatchInDatapacket, changeLogOffset_,
                          "CHANGE_LOG names a row that does not exist"};
      }
      packet_.changeLog.push_back(e);
    }
  }

  // A modified row without a value for a bin.hex field holds the same value
  // as the version before it.
  void resolveUnchangedBlobs() {
    if (inheritedBlobs_.empty()) return;
    std::vector<std::uint32_t> previous(packet_.rows.size(), 0);
    for (const auto& e : packet_.changeLog) {
      if (e.action == kChangeModify) previous[e.row - 1] = e.previous;
    }
    RecordBuilder builder;
    for (const auto& [row, field] : inheritedBlobs_) {
      std::uint32_t prev = previous[row];
      for (std::size_t guard = 0; prev != 0 && guard < packet_.rows.size(); ++guard) {
        const Record& source = packet_.rows[prev - 1].record;
        if (!source.IsNull(field)) {
          builder.Load(packet_.rows[row].record);
          builder.SetRaw(field, source.Raw(field));
          packet_.rows[row].record = builder.Build();
          break;
        }
        prev = previous[prev - 1];
      }
    }
  }

  // Thrown in a rows part that is no longer wanted.
  struct Stopped {};
  friend struct RowsPart;

  XmlScanner scanner_;
  ReadProgress progress_;
  std::size_t totalSize_;
  static constexpr std::size_t kRowsMeasured = 1024;
  Datapacket packet_;
  std::unordered_map<std::string, std::size_t> fieldByAttr_;
  bool rowStateIsField_ = false;
  RecordBuilder builder_;
  std::vector<bool> seen_;
  std::string scratch_;
  std::string changeLogText_;
  std::size_t changeLogOffset_ = 0;
  std::vector<std::pair<std::size_t, std::size_t>> inheritedBlobs_;
  FileWindow* file_ = nullptr;
  std::size_t parallelFrom_ = 0;
  std::unique_ptr<RowsPart> part_;   // being read
  std::unique_ptr<RowsPart> taken_;  // taken over: its window is read on
  std::size_t partFrom_ = 0;         // where the part being read began
  const std::stop_token* stop_ = nullptr;
};

// Where a ROW tag seems to begin in `text`, or npos.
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
    throw Error(std::string(f.message) + " (at byte " + std::to_string(f.offset) + ": " + f.reason +
                ")");
  } catch (const XmlSyntaxError& e) {
    throw Error(std::string(kMismatchInDatapacket) + " (at byte " + std::to_string(e.offset) +
                ": " + e.reason + ")");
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
