#pragma once
// The reader of the XML form of a datapacket, shared by the files that make
// it up: the packet and its metadata, the rows, and the second half of the
// rows of a large file read on another thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "database/datapacket/datapacket.h"
#include "database/datapacket/file_io.h"
#include "database/datapacket/read_progress.h"
#include "database/datapacket/xml_scanner.h"

namespace waybook::xml_reading {

using Token = XmlScanner::Token;

// Raised inside the reader; turned into an Error with the engine's message.
struct ReadFailure {
  const char* message;
  std::size_t offset;
  std::string reason;
};

struct RowsPart;

class XmlPacketReader {
 public:
  XmlPacketReader(std::string_view text, const std::function<void(std::size_t)>* done);
  // Over a file, whose rows are read on two threads when the file is at
  // least `parallelFrom` bytes long.
  XmlPacketReader(FileWindow& file, const std::function<void(std::size_t)>* done,
                  std::size_t parallelFrom);
  // Over the part of a file of `totalSize` bytes that `window` holds from
  // `base` on, reading from `start` in it (see RowsPart).
  XmlPacketReader(FileWindow& window, std::size_t base, std::size_t start,
                  const std::function<void(std::size_t)>* done, std::size_t totalSize);
  XmlPacketReader(const XmlPacketReader&) = delete;
  XmlPacketReader& operator=(const XmlPacketReader&) = delete;
  ~XmlPacketReader();
  Datapacket Read();

 private:
  // Moves to the next child element of the element being read; false at
  // that element's end tag.
  bool nextChild();
  void readMetadata();
  void readFields();
  void readParams();
  void prepareFieldLookup();
  void readRowData();

  // The rows of a ROWDATA element, up to its end tag; or up to the place
  // where the rows part began, which then takes over.
  void readRows();
  void startRowsPart();
  void takeOverRowsPart();
  void dropRowsPart();

  // Room for the rows the rest of the text holds if they are like the first
  // ones, and some more: the array is not copied as it grows, and room
  // never filled costs no memory.
  void reserveRows(std::size_t rowsBegin);

  // The field a ROW attribute names, or -1. Rows usually list their
  // attributes in field order, so the fields after the last one are tried
  // first; then every field.
  long findField(const XmlAttribute& attr, std::size_t& hint) const;
  [[gnu::noinline]] long findFieldAnywhere(std::string_view attrName, std::size_t& hint) const;
  void readRow();
  std::uint8_t parseRowState(std::string_view raw);
  [[noreturn]] void badValue(std::size_t field, std::string_view text, const char* what);
  void readValue(std::size_t field, std::string_view raw, bool hasReference);
  void unescape(std::string& out, std::string_view raw);
  void resolveChangeLog();

  // A modified row without a value for a bin.hex field holds the same value
  // as the version before it.
  void resolveUnchangedBlobs();

  // Thrown in a rows part that is no longer wanted.
  struct Stopped {};
  friend struct RowsPart;
  XmlScanner scanner_;
  ReadProgress progress_;
  std::size_t totalSize_;
  static constexpr std::size_t kRowsMeasured = 1024;
  Datapacket packet_;
  std::unordered_map<std::string, std::size_t> fieldByAttr_;
  struct FieldName {
    std::string text;
    std::uint64_t word = 0;  // NameWord(text)
  };
  std::vector<FieldName> fieldNames_;  // by field
  bool rowStateIsField_ = false;
  std::vector<std::pair<std::int64_t, std::int64_t>> integerRanges_;  // by field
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

}  // namespace waybook::xml_reading
