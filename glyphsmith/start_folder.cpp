/*
 * Splits the command line into the folder to work in and the remaining switches. Only the folder
 * that finally counts is checked and made absolute, so an earlier "-dir" that a later one
 * overrides may name anything.
 */
#include "start_folder.h"

#include <filesystem>
#include <system_error>

#include <QtGlobal>

#include "glyph_error.h"

namespace glyphsmith {
namespace {

namespace fs = std::filesystem;

std::string ExistingFolder(const std::string& dir) {
  std::error_code error;
  if (dir.empty() || !fs::is_directory(dir, error)) {
    throw TGlyphError(Message(
        QT_TRANSLATE_NOOP("glyphsmith", "the folder '%1' does not exist or is not a folder"),
        {dir}));
  }
  std::string path = fs::absolute(dir, error).lexically_normal().string();
  if (error) {
    throw TGlyphError(
        Message(QT_TRANSLATE_NOOP("glyphsmith", "the folder '%1' cannot be reached: %2"),
                {dir, error.message()}));
  }
  // Paths are made by appending names directly, so the slash is needed: "/a/./b" becomes "/a/b"
  // and then "/a/b/".
  if (path.back() != '/') path += '/';
  return path;
}

bool NamesAFolder(const std::string& arg) {
  std::error_code error;
  return !arg.empty() && arg.front() != '-' && fs::is_directory(arg, error);
}

}  // namespace

TStartFolder ReadStartFolder(const std::vector<std::string>& args) {
  TStartFolder start;
  std::string dir;
  bool dirSwitch = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "-dir") {
      start.switches.push_back(args[i]);
      continue;
    }
    if (i + 1 == args.size())
      throw TGlyphError(Message(QT_TRANSLATE_NOOP("glyphsmith", "-dir needs a folder")));
    // Takes the next parameter whatever it looks like, even one starting with "-".
    dir = args[++i];
    dirSwitch = true;
  }
  if (!dirSwitch) {
    if (args.empty() || !NamesAFolder(args.front())) return start;
    dir = args.front();
    // Without "-dir" every parameter was kept, so the first switch is the folder itself.
    start.switches.erase(start.switches.begin());
  }
  start.exeDir = ExistingFolder(dir);
  return start;
}

}  // namespace glyphsmith
