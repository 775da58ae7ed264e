/*
 * Normalizes line breaks and ends the text at a NUL while a document streams through in pieces,
 * then gathers output into large file writes. Each piece is either passed on untouched or
 * rewritten in chunks, and both ways meet in one emit step that tracks whether the last line is
 * still open. Finish needs that state to close the line, so it comes after the last Write.
 */
#include "export/file_step.h"

#include <cstring>

namespace waybook {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kChunk = std::size_t(1) << 20;

// True when the piece has no NUL and every line break in it is a CR LF pair.
bool IsClean(std::string_view text) {
  if (std::memchr(text.data(), '\0', text.size())) return false;
  const char* p = text.data();
  const char* end = p + text.size();
  for (;;) {
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
    // Searching for LF only up to the next CR keeps the scan linear and finds a lone LF before it.
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', (cr ? cr : end) - p));
    if (lf) return false;  // a LF before the next CR is a lone LF
    if (!cr) return true;
    if (cr + 1 == end || cr[1] != '\n') return false;
    p = cr + 2;
  }
}

}  // namespace

void FileStepWriter::emit(std::string_view bytes) {
  if (bytes.empty()) return;
  // Looking at the latest bytes alone is enough, because a CR LF pair is never split between two
  // calls.
  lineOpen_ = !bytes.ends_with(kCrLf);
  sink_(bytes);
}

void FileStepWriter::Write(std::string_view piece) {
  if (ended_ || finished_ || piece.empty()) return;
  // The CR was already written as CR LF, so "a\r" followed by "\nb" gives one break, not two.
  if (pendingCr_ && piece.front() == '\n') piece.remove_prefix(1);  // the LF of a split CR LF
  pendingCr_ = false;
  if (piece.empty()) return;
  if (IsClean(piece)) {
    emit(piece);
  } else {
    rewrite(piece);
  }
}

void FileStepWriter::rewrite(std::string_view piece) {
  // Cutting at the NUL first sets ended_ before the loop, so a CR just before the NUL does not
  // wait for a LF.
  if (const std::size_t nul = piece.find('\0'); nul != std::string_view::npos) {
    piece = piece.substr(0, nul);
    ended_ = true;
  }
  chunk_.clear();
  std::size_t pos = 0;
  while (pos < piece.size()) {
    const std::size_t brk = piece.find_first_of("\r\n", pos);
    if (brk == std::string_view::npos) {
      chunk_.append(piece.substr(pos));
      break;
    }
    chunk_.append(piece.substr(pos, brk - pos));
    chunk_.append(kCrLf);
    if (piece[brk] == '\r' && brk + 1 < piece.size() && piece[brk + 1] == '\n') {
      pos = brk + 2;
    } else {
      pendingCr_ = piece[brk] == '\r' && brk + 1 == piece.size() && !ended_;
      pos = brk + 1;
    }
    if (chunk_.size() >= kChunk) {
      emit(chunk_);
      chunk_.clear();
    }
  }
  // An empty remainder is ignored by emit, which keeps lineOpen_ as the last full chunk left it.
  emit(chunk_);
  chunk_.clear();
}

void FileStepWriter::Finish() {
  if (finished_) return;
  finished_ = true;
  if (lineOpen_) sink_(kCrLf);
  lineOpen_ = false;
}

std::string FileStepText(std::string_view document) {
  std::string result;
  FileStepWriter step([&](std::string_view piece) { result.append(piece); });
  step.Write(document);
  step.Finish();
  return result;
}

void ExportFileWriter::Write(std::string_view piece) {
  // Flushing first keeps the bytes in order: a piece of kChunk or more always finds the buffer
  // empty when it goes straight to the file.
  if (buffer_.size() + piece.size() > kChunk) flush();
  if (piece.size() >= kChunk) {
    file_.Append(piece);  // large pieces go out as they stand
  } else {
    if (buffer_.capacity() < kChunk) buffer_.reserve(kChunk);
    buffer_.append(piece);
  }
}

void ExportFileWriter::flush() {
  if (buffer_.empty()) return;
  file_.Append(buffer_);
  buffer_.clear();
}

void ExportFileWriter::Commit() {
  // The buffered tail must reach the file before it is finished and renamed.
  flush();
  file_.Finish();
  file_.Commit();
}

}  // namespace waybook
