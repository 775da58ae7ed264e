#pragma once
// The file step: how a finished export document becomes file bytes. The
// text ends at its first NUL; every line break (CR LF, a lone CR, a lone
// LF) becomes CR LF; a last line without a line break gets one; empty lines
// stay; an empty text stays empty.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "database/datapacket/file_io.h"
#include "export/export_text.h"

namespace waybook {

// The file step over a document that comes in pieces (the frame's parts and
// the marks' text), passing on what it can as it stands: a piece whose line
// breaks are all CR LF goes to the sink uncopied; only a piece that needs
// changes is rewritten, in chunks. A CR at the end of one piece pairs with a
// LF at the start of the next. What the sink gets is valid during the call.
class FileStepWriter {
 public:
  using Sink = std::function<void(std::string_view)>;
  explicit FileStepWriter(Sink sink) : sink_(std::move(sink)) {}

  void Write(std::string_view piece);
  // Ends the last line; nothing is written after this.
  void Finish();

 private:
  void rewrite(std::string_view piece);
  void emit(std::string_view bytes);

  Sink sink_;
  std::string chunk_;       // rewritten text on its way to the sink
  bool ended_ = false;      // a NUL was met
  bool pendingCr_ = false;  // the last piece ended with a CR, written as CR LF
  bool lineOpen_ = false;   // the bytes written so far do not end with CR LF
  bool finished_ = false;
};

// The whole document through the file step.
std::string FileStepText(std::string_view document);

// An export file written while it is made: pieces are gathered into large
// writes to a temporary file beside the target, which Commit renames over
// the target; a file not committed is removed. Throws Error naming the file.
class ExportFileWriter {
 public:
  explicit ExportFileWriter(const std::filesystem::path& path) : file_(path) {}
  void Write(std::string_view piece);
  void Commit();

 private:
  void flush();

  AtomicFileWrite file_;
  std::string buffer_;
};

}  // namespace waybook
