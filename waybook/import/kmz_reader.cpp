/*
 * Opens a ZIP archive held in memory, picks one KML document in it and hands its text to
 * ReadKmlDocument, with a callback that turns icon hrefs into icon names. The callback runs while
 * the document is parsed and fetches icon entries from the same archive. Document and icons
 * therefore draw on one byte budget, and running over it ends the import with an Error. Marks
 * reach result.Marks through the parser, icon files reach result.Icons through KmzIcons, and both
 * sides write their warnings to one log.
 */
#include "import/kmz_reader.h"

#include <sys/stat.h>
#include <zip.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "database/datapacket/value_text.h"
#include "import/icon_check.h"
#include "import/icon_names.h"
#include "import/kml_reader.h"

namespace waybook {
namespace {

struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipSourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Splits a path at "/" and "\".
std::vector<std::string_view> pathParts(std::string_view path) {
  // Empty parts are kept: "a//b" gives "a", "", "b", and "" gives one empty part, so the result
  // has at least one element to take back() or pop_back() of. The parts are views into the text of
  // `path`.
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    const std::size_t end = std::min(path.find_first_of("/\\", pos), path.size());
    parts.push_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

bool endsWith(std::string_view name, std::string_view extension) {
  return name.size() > extension.size() &&
         EqualsIgnoringAsciiCase(name.substr(name.size() - extension.size()), extension);
}
bool endsWithKml(std::string_view name) { return endsWith(name, ".kml"); }
bool endsWithPng(std::string_view name) { return endsWith(name, ".png"); }

std::string percentDecoded(std::string_view text) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it stays as written: "a%20b" gives "a b", while "50%" and
    // "%zz" are unchanged. Decoding is done once, so "%2541" becomes "%41" and goes no further.
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

class KmzArchive {
 public:
  // The source is made over `bytes` without a copy (the 0 tells libzip not to free them), so the
  // caller's bytes must outlive this object. `buffer` frees the source if opening fails; after
  // success the archive has taken it over, and freeing it here as well would free it twice.
  KmzArchive(std::string_view bytes, std::string source, std::uint64_t budget)
      : source_(std::move(source)), limit_(budget), budget_(budget) {
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, ZipSourceFree> buffer(
        zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error));
    if (buffer) archive_.reset(zip_open_from_source(buffer.get(), ZIP_RDONLY, &error));
    if (!archive_) {
      // The text belongs to `error`, so it is copied before zip_error_fini releases it.
      const std::string reason = zip_error_strerror(&error);
      zip_error_fini(&error);
      throw Error(
          Message(QT_TRANSLATE_NOOP("waybook", "%1: not a KMZ archive (%2)"), {source_, reason}));
    }
    buffer.release();  // the archive owns it now
    zip_error_fini(&error);
  }

  zip_int64_t Count() const { return zip_get_num_entries(archive_.get(), 0); }

  std::string Name(zip_int64_t index) const {
    const char* name = zip_get_name(archive_.get(), static_cast<zip_uint64_t>(index), 0);
    return name ? name : "";
  }

  std::optional<zip_int64_t> Locate(const std::string& name) const {
    // The exact name wins, so that with "A.png" and "a.png" both in the archive an href gets its
    // own; letter case is ignored just when nothing matches exactly.
    zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
    if (index < 0) index = zip_name_locate(archive_.get(), name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return std::nullopt;
    return index;
  }

  // The entry was stored as a symbolic link (its bytes name the target).
  bool IsLink(zip_int64_t index) const {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive_.get(), static_cast<zip_uint64_t>(index), 0,
                                         &system, &attributes) != 0) {
      return false;
    }
    // On Unix the high 16 bits of the attributes hold the file mode: 0xA1FF0000 gives 0xA1FF,
    // whose type bits 0xA000 are S_IFLNK.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
  }

  // The entry's bytes; throws once everything read exceeds the budget.
  std::string Read(zip_int64_t index) {
    const std::string name = Name(index);
    zip_stat_t st;
    zip_stat_init(&st);
    const auto entry = static_cast<zip_uint64_t>(index);
    if (zip_stat_index(archive_.get(), entry, 0, &st) != 0) fail(name);
    // The declared size is checked before reserve() asks for that much memory. It is a claim of
    // the archive, so the loop below also counts the bytes that really come out.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > budget_) overLimit(name);
    std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen_index(archive_.get(), entry, 0));
    if (!file) fail(name);
    std::string bytes;
    if (st.valid & ZIP_STAT_SIZE) bytes.reserve(static_cast<std::size_t>(st.size));
    char chunk[65536];
    for (;;) {
      const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
      if (n < 0) fail(name, zip_file_strerror(file.get()));
      if (n == 0) break;
      // The budget is shared by successive reads: with 100 bytes left, an entry of 60 leaves 40,
      // and a next one of 50 is turned down. Using it up exactly is allowed. The test comes before
      // the subtraction because budget_ is unsigned and would wrap round.
      if (static_cast<zip_uint64_t>(n) > budget_) overLimit(name);
      budget_ -= static_cast<zip_uint64_t>(n);
      bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
  }

 private:
  [[noreturn]] void fail(const std::string& name, const char* reason = nullptr) const {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "%1: the entry \"%2\" cannot be read (%3)"),
                        {source_, name, reason ? reason : zip_strerror(archive_.get())}));
  }
  [[noreturn]] void overLimit(const std::string& name) const {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook",
                                          "%1: the entry \"%2\" would take the archive over the "
                                          "limit of %3 uncompressed; nothing is imported"),
                        {source_, name, sizeText(limit_)}));
  }

  static std::string sizeText(std::uint64_t bytes) {
    if (bytes % (1u << 30) == 0) {
      return Message(QT_TRANSLATE_NOOP("waybook", "%1 GB"), {std::to_string(bytes >> 30)});
    }
    if (bytes % (1u << 20) == 0) {
      return Message(QT_TRANSLATE_NOOP("waybook", "%1 MB"), {std::to_string(bytes >> 20)});
    }
    return Message(QT_TRANSLATE_NOOP("waybook", "%1 bytes"), {std::to_string(bytes)});
  }

  std::string source_;
  std::uint64_t limit_;
  std::uint64_t budget_;  // what may still be read
  std::unique_ptr<zip_t, ZipDiscard> archive_;
};

// Names the icons of the document: an href that leads to an entry of the
// archive brings that entry along as an icon file.
class KmzIcons {
 public:
  KmzIcons(KmzArchive& archive, std::string documentFolder, ImportLog& log,
           std::vector<TImportIcon>& icons)
      : archive_(archive), folder_(std::move(documentFolder)), log_(log), icons_(icons) {}

  std::string operator()(std::string_view href) {
    // The query and fragment go before decoding, so that a "%3F" or "%23" in a file name is not
    // taken for the start of one: "icons/a%23b.png?s=1" looks for "icons/a#b.png".
    href = href.substr(0, href.find_first_of("?#"));
    // The check sees the path that is meant: "%2e%2e/" climbs as "../" does.
    const std::string decoded = percentDecoded(href);
    // No value means the href is no relative path and falls through to HrefIconName; an empty
    // value means it was refused and gives no icon; otherwise it is the entry to look for.
    const std::optional<std::string> entry = entryOf(decoded);
    if (entry && entry->empty()) return {};  // refused
    std::optional<zip_int64_t> index;
    if (entry) index = archive_.Locate(*entry);
    // An archive may also hold the name as it is written in the href.
    if (const std::optional<std::string> raw = entry ? entryOf(href) : std::nullopt;
        !index && raw && !raw->empty()) {
      index = archive_.Locate(*raw);
    }
    // Reached for web addresses and for relative paths with no such entry; the name then comes
    // from the href and no file is added to icons_.
    if (!index) return HrefIconName(href, log_);
    const std::string name = archive_.Name(*index);
    if (!endsWithPng(name)) {
      // The icon folder holds PNG icons; other files of an archive stay out.
      log_.Warn(Message(
          QT_TRANSLATE_NOOP("waybook", "the icon \"%1\" is not a PNG file; not copied"), {name}));
      return {};
    }
    if (archive_.IsLink(*index)) {
      log_.Warn(Message(QT_TRANSLATE_NOOP("waybook",
                                          "the icon \"%1\" is a symbolic link; not "
                                          "copied, its marks get no icon"),
                        {name}));
      return {};
    }
    return add(name, archive_.Read(*index));
  }

 private:
  // The entry name a decoded href leads to when it is a relative path; empty
  // when that path leaves the archive or holds a NUL byte.
  std::optional<std::string> entryOf(std::string_view href) const {
    if (href.empty() || href.find(':') != std::string_view::npos || href.front() == '/' ||
        href.front() == '\\') {
      return std::nullopt;
    }
    if (href.find('\0') != std::string_view::npos) {
      log_.Warn(Message(
          QT_TRANSLATE_NOOP("waybook", "the icon \"%1...\" has a NUL byte in its name; not read"),
          {href.substr(0, href.find('\0'))}));
      return std::string();
    }
    // The href is resolved against the folder of the document. For "doc/main.kml" and
    // "../icons/a.png" the parts go from "doc" to none, then to "icons", "a.png", giving
    // "icons/a.png"; one more ".." would find `parts` empty and be refused. Empty parts and "."
    // are dropped.
    std::vector<std::string_view> parts = pathParts(folder_);
    parts.pop_back();  // the document's own name
    for (std::string_view part : pathParts(href)) {
      if (part == "..") {
        if (parts.empty()) {
          log_.Warn(Message(
              QT_TRANSLATE_NOOP("waybook", "the icon \"%1\" lies outside the archive; not read"),
              {href}));
          return std::string();
        }
        parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
    }
    std::string name;
    for (std::string_view part : parts) name += (name.empty() ? "" : "/") + std::string(part);
    return name;
  }

  std::string add(const std::string& entry, std::string bytes) {
    const auto known = byEntry_.find(entry);
    if (known != byEntry_.end()) return known->second;
    const std::string plain = log_.LineText(pathParts(entry).back());
    if (!IsPlainIconFileName(plain)) return {};
    std::string problem;
    std::optional<std::string> checked = CheckedIconBytes(std::move(bytes), problem);
    if (!checked) {
      log_.Warn(Message(QT_TRANSLATE_NOOP("waybook",
                                          "the icon \"%1\" cannot be loaded (%2); not "
                                          "copied, its marks get no icon"),
                        {entry, problem}));
      // The empty name is remembered too, so later uses of the entry skip the check and the
      // warning is given once.
      byEntry_.emplace(entry, std::string());
      return {};
    }
    bytes = std::move(*checked);
    // A name over kIconNameWidth goes through NumberedIconName from the start. The loop then
    // counts up until no icon gathered so far has the name, so that "a/pin.png" and "b/pin.png"
    // end up as two files.
    std::string name = plain.size() <= kIconNameWidth ? plain : NumberedIconName(plain, 1);
    for (std::size_t n = 2; taken(name); ++n) name = NumberedIconName(plain, n);
    icons_.push_back({name, std::move(bytes)});
    byEntry_.emplace(entry, name);
    return name;
  }

  bool taken(const std::string& name) const {
    for (const TImportIcon& icon : icons_) {
      if (EqualsIgnoringAsciiCase(icon.Name, name)) return true;
    }
    return false;
  }

  KmzArchive& archive_;
  std::string folder_;  // the document's entry name
  ImportLog& log_;
  std::vector<TImportIcon>& icons_;
  std::map<std::string, std::string> byEntry_;
};

}  // namespace

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  // Whole parts are compared, so "a..b.kml" passes and "a/../b.kml" does not.
  for (std::string_view part : pathParts(name)) {
    if (part == "..") return false;
  }
  return name.find('\0') == std::string_view::npos;
}

TImportResult ReadKmz(std::string_view bytes, const std::string& source,
                      std::uint64_t maxUncompressed) {
  KmzArchive archive(bytes, source, maxUncompressed);
  ImportLog log(source);
  std::optional<zip_int64_t> document;
  std::optional<zip_int64_t> nested;
  for (zip_int64_t i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.Name(i);
    if (!IsSafeEntryName(name)) {
      log.Warn(Message(
          QT_TRANSLATE_NOOP("waybook", "the entry \"%1\" has an unsafe name; not read"), {name}));
      continue;
    }
    if (!endsWithKml(name)) continue;
    // The first root entry wins over a nested one wherever they stand in the archive: with
    // "files/a.kml", "doc.kml", "b.kml" the document is "doc.kml".
    if (name.find_first_of("/\\") == std::string::npos) {
      if (!document) document = i;
    } else if (!nested) {
      nested = i;
    }
  }
  if (!document) document = nested;
  if (!document) {
    throw Error(
        Message(QT_TRANSLATE_NOOP("waybook", "%1: the archive holds no KML document"), {source}));
  }

  TImportResult result;
  const std::string documentName = archive.Name(*document);
  std::string text = archive.Read(*document);
  KmzIcons icons(archive, documentName, log, result.Icons);
  // std::ref makes the callback use `icons` itself; a std::function would otherwise hold a copy
  // with its own byEntry_. Warnings are taken after this call, since parsing and icon lookups both
  // add to `log`.
  ReadKmlDocument(text, log, std::ref(icons), result.Marks);
  result.Warnings = log.TakeWarnings();
  return result;
}

}  // namespace waybook
