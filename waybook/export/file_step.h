#pragma once
// The file step: how a finished export document becomes file bytes. The
// text ends at its first NUL; every line break (CR LF, a lone CR, a lone
// LF) becomes CR LF; a last line without a line break gets one; empty lines
// stay; an empty text stays empty.

#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_text.h"

namespace waybook {

// The file step over a document that comes in pieces (the frame's parts and
// the marks' text), passing on what it can as it stands: a piece whose line
// breaks are all CR LF goes to the sink uncopied; only a piece that needs
// changes is rewritten, in chunks. A CR at the end of one piece pairs with a
// LF at the start of the next.
class FileStepWriter {
 public:
  using Sink = std::function<void(std::string_view)>;
  // Rewritten chunks are kept in `keep` when given, else in the writer.
  explicit FileStepWriter(Sink sink, std::deque<std::string>* keep = nullptr)
      : sink_(std::move(sink)), chunks_(keep ? *keep : ownChunks_) {}

  void Write(std::string_view piece);
  // Ends the last line; nothing is written after this.
  void Finish();

 private:
  void rewrite(std::string_view piece);
  void emit(std::string_view bytes);

  Sink sink_;
  // Rewritten chunks, kept so that every piece given to the sink stays
  // valid while the writer (or the caller's store) lives.
  std::deque<std::string> ownChunks_;
  std::deque<std::string>& chunks_;
  bool ended_ = false;      // a NUL was met
  bool pendingCr_ = false;  // the last piece ended with a CR, written as CR LF
  bool lineOpen_ = false;   // the bytes written so far do not end with CR LF
  bool finished_ = false;
};

// The whole document through the file step.
std::string FileStepText(std::string_view document);

// The template filled with its arguments through the file step, as pieces
// that stay valid while `store` and the large arguments live: large
// arguments that need no change are referenced where they lie; the rest is
// kept in `store`.
std::vector<std::string_view> FileStepPieces(std::string_view frame,
                                             std::initializer_list<TemplateArg> args,
                                             std::deque<std::string>& store);

// Writes the template filled with its arguments through the file step to a
// temporary file beside the target and renames it over the target. Large
// arguments (TemplateArg::Large) are written where they lie. Throws Error
// naming the file.
void WriteExportFile(const std::filesystem::path& path, std::string_view frame,
                     std::initializer_list<TemplateArg> args);

}  // namespace waybook
