/*
 * Builds a KMZ archive in memory and then copies it to the target through a temporary file. The
 * icon files are looked up, checked and read first; then a ZIP is opened over a memory buffer, the
 * icons and the already deflated document are added as sources, and zip_close reads them and
 * writes the archive. The sources only point at their data, so it must stay alive and in place
 * until the close. The other two overloads of WriteKmzArchive end in the one that takes deflated
 * data.
 */
#include "export/kmz_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <system_error>
#include <utility>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/error.h"
#include "database/datapacket/file_io.h"
#include "database/datapacket/message_text.h"
#include "database/datapacket/value_text.h"
#include "database/project/project_icons.h"
#include "export/parallel_deflate.h"
#include "export/type_codes.h"

namespace waybook {
namespace {

// Frees an archive that was not closed, dropping its changes. This also serves after a failed
// zip_close, which leaves the handle to its owner.
struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
// Gives up one reference to a source. A source accepted by an archive belongs to it, so the holder
// must release its pointer, as AddSource does, or take a second reference, as WriteKmzArchive does
// for its buffer.
struct ZipSourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceFree>;

// Holds a zip_error_t and frees it on every path.
class ZipError {
 public:
  ZipError() { zip_error_init(&error_); }
  ~ZipError() { zip_error_fini(&error_); }
  ZipError(const ZipError&) = delete;
  ZipError& operator=(const ZipError&) = delete;
  zip_error_t* get() { return &error_; }
  std::string Text() { return zip_error_strerror(&error_); }

 private:
  zip_error_t error_;
};

// Serves an already deflated entry to the archive. Its stat gives the
// method, both sizes and the CRC, so the archive copies the bytes as they
// are instead of compressing them again.
class DeflatedSource {
 public:
  explicit DeflatedSource(const DeflatedData& data) : data_(data) { zip_error_init(&error_); }
  ~DeflatedSource() { zip_error_fini(&error_); }
  DeflatedSource(const DeflatedSource&) = delete;
  DeflatedSource& operator=(const DeflatedSource&) = delete;

  // A source for the archive; this object must outlive it.
  zip_source_t* Create(zip_error_t* error) {
    return zip_source_function_create(&DeflatedSource::Callback, this, error);
  }

 private:
  // The C callback for libzip: `self` is the pointer given in Create, through which the call gets
  // back to the object.
  static zip_int64_t Callback(void* self, void* data, zip_uint64_t length,
                              zip_source_cmd_t command) {
    return static_cast<DeflatedSource*>(self)->Handle(data, length, command);
  }

  zip_int64_t Handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN:
        offset_ = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        // With 10 bytes left and a `length` of 8192, n is 10; the next call gives 0, which tells
        // libzip that the data has ended.
        const std::size_t n =
            static_cast<std::size_t>(std::min<zip_uint64_t>(length, data_.bytes.size() - offset_));
        std::memcpy(data, data_.bytes.data() + offset_, n);
        offset_ += n;
        return static_cast<zip_int64_t>(n);
      }
      // Nothing to free: the object and its data belong to whoever created them.
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_STAT: {
        // The macro gives null and sets error_ when `length` is too small for the struct; after
        // the -1, libzip fetches that error with ZIP_SOURCE_ERROR.
        zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
        if (st == nullptr) return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                    ZIP_STAT_ENCRYPTION_METHOD;
        st->size = data_.size;
        st->comp_size = data_.bytes.size();
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = data_.crc;
        st->encryption_method = ZIP_EM_NONE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto* attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &error_);
        if (attributes == nullptr) return -1;
        // Bits 1 and 2 of the flags: deflated at the highest level.
        attributes->valid |= ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
        attributes->general_purpose_bit_flags = 0x0002;
        attributes->general_purpose_bit_mask = 0x0006;
        return 0;
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_SUPPORTS:
        // The list of commands handled above, ended by -1. A command added to the switch must be
        // added here too, or libzip takes it as not supported.
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
      default:
        zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

  const DeflatedData& data_;
  std::size_t offset_ = 0;
  zip_error_t error_;
};

// An icon read into memory; the archive reads it when it is closed.
struct IconData {
  std::string entryName;  // UTF-8
  std::string bytes;
  std::time_t mtime = 0;
};

[[noreturn]] void Fail(const std::filesystem::path& target, const std::string& reason) {
  throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot write file '%1': %2"),
                      {target.native(), reason}));
}

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// True when the file, all links resolved, lies inside the folder, all links
// resolved: a link in a project folder received from someone else must not
// carry a private file into an archive that is passed on.
bool ResolvesInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(file, error);
  if (error) return false;
  const std::filesystem::path base = std::filesystem::canonical(folder, error);
  if (error) return false;
  // Paths are compared part by part, not as text. For the folder /p/icons, the file /p/icons/a.png
  // matches all base parts and has a.png left, so it is inside; /p/icons2/a.png already differs at
  // icons2. The folder itself has no part left and is refused.
  const auto [inBase, inReal] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
  return inBase == base.end() && inReal != real.end();
}

// A regular file that may go into the archive.
bool IsArchivableIcon(const std::filesystem::path& file, const std::filesystem::path& folder) {
  return IsRegularFile(file) && ResolvesInside(file, folder);
}

// Adds the source under the name, with the time; returns its index.
zip_uint64_t AddSource(zip_t* archive, const std::filesystem::path& target, const std::string& name,
                       ZipSource source, std::time_t mtime) {
  const zip_flags_t encoding = IsValidUtf8(name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_RAW;
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source.get(), encoding);
  // On failure the ZipSource still owns the source and frees it. Adding a name that the archive
  // already holds is such a failure.
  if (index < 0) Fail(target, zip_strerror(archive));
  source.release();  // the archive owns it now
  const auto entry = static_cast<zip_uint64_t>(index);
  if (zip_file_set_mtime(archive, entry, mtime, 0) != 0) Fail(target, zip_strerror(archive));
  return entry;
}

// Adds bytes that live until the archive is closed, to be deflated when it
// is closed.
void AddEntry(zip_t* archive, const std::filesystem::path& target, const std::string& name,
              std::string_view bytes, std::time_t mtime) {
  ZipError error;
  // The 0 tells libzip not to free the bytes: they stay the caller's.
  ZipSource source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, error.get()));
  if (!source) Fail(target, error.Text());
  const zip_uint64_t entry = AddSource(archive, target, name, std::move(source), mtime);
  const bool stored = bytes.empty();
  if (zip_set_file_compression(archive, entry, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                               stored ? 0 : 9) != 0) {
    Fail(target, zip_strerror(archive));
  }
}

// Adds deflated data that lives until the archive is closed.
void AddDeflatedEntry(zip_t* archive, const std::filesystem::path& target, const std::string& name,
                      DeflatedSource& deflated, std::time_t mtime) {
  ZipError error;
  ZipSource source(deflated.Create(error.get()));
  if (!source) Fail(target, error.Text());
  AddSource(archive, target, name, std::move(source), mtime);
}

// Writes what a memory source holds to the target, through a temporary file.
void WriteSourceToFile(zip_source_t* source, const std::filesystem::path& target) {
  if (zip_source_open(source) != 0) {
    Fail(target, zip_error_strerror(zip_source_error(source)));
  }
  // Closes the source on the error paths too, where Fail throws out of the loop.
  struct Closer {
    zip_source_t* source;
    ~Closer() { zip_source_close(source); }
  } closer{source};
  AtomicFileWrite file(target);
  std::string block(std::size_t{1} << 20, '\0');
  for (;;) {
    const zip_int64_t read = zip_source_read(source, block.data(), block.size());
    if (read < 0) Fail(target, "the archive could not be read back from memory");
    if (read == 0) break;
    file.Append(std::string_view(block).substr(0, static_cast<std::size_t>(read)));
  }
  // Reached only after the whole archive was read back; a failed read throws before the commit.
  file.Finish();
  file.Commit();
}

}  // namespace

// Only the last extension is replaced: "a.b.kmz" gives "a.b.kml". A name that is just ".kmz"
// counts as having no extension and gives ".kmz.kml".
std::string KmzDocumentEntryName(const std::filesystem::path& target) {
  std::filesystem::path name = target.filename();
  name.replace_extension(".kml");
  return name.string();
}

bool HasPngIconName(std::string_view name) {
  constexpr std::string_view kPng = ".png";
  // The length test comes first because the subtraction would wrap for shorter names. A bare
  // ".png" is refused, as nothing stands before the extension.
  return name.size() > kPng.size() &&
         EqualsIgnoringAsciiCase(name.substr(name.size() - kPng.size()), kPng);
}

bool IsPlainIconName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos;
}

std::filesystem::path FindIconFile(const std::filesystem::path& iconFolder, std::string_view name) {
  if (!IsPlainIconName(name)) return {};
  // The exact name is tried first: it saves the scan and, where "A.png" and "a.png" both exist,
  // gives the one that was asked for.
  const std::filesystem::path exact = iconFolder / Cp1251ToUtf8(name);
  if (IsArchivableIcon(exact, iconFolder)) return exact;
  // The viewer's icon folder comes from a file system that ignores case.
  const std::string wanted = LowerCaseCp1251(name);
  std::error_code error;
  // A folder that cannot be opened or read further ends the loop through `error` and gives an
  // empty path. Among names that differ only in case, the first in directory order wins.
  for (std::filesystem::directory_iterator it(iconFolder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string entry = it->path().filename().string();
    // A file name that is not UTF-8 is taken to be Windows-1251 already, so both sides are
    // compared in the same encoding.
    const std::string entryCp1251 = IsValidUtf8(entry) ? Utf8ToCp1251(entry) : entry;
    if (LowerCaseCp1251(entryCp1251) == wanted && IsArchivableIcon(it->path(), iconFolder)) {
      return it->path();
    }
  }
  return {};
}

void WriteKmzArchive(const std::filesystem::path& target, const std::filesystem::path& iconFolder,
                     const std::vector<std::string>& iconNames, const std::string& documentEntry,
                     std::string_view document) {
  WriteKmzArchive(target, iconFolder, iconNames, documentEntry, std::span(&document, 1));
}

void WriteKmzArchive(const std::filesystem::path& target, const std::filesystem::path& iconFolder,
                     const std::vector<std::string>& iconNames, const std::string& documentEntry,
                     std::span<const std::string_view> documentPieces) {
  DeflatedData document;
  // Only the deflate step is wrapped, to put the target into its message. The call below passes no
  // `warnings`, so icons left out are not reported here.
  try {
    document = ParallelDeflate(documentPieces);
  } catch (const Error& e) {
    Fail(target, e.what());
  }
  WriteKmzArchive(target, iconFolder, iconNames, documentEntry, document);
}

void WriteKmzArchive(const std::filesystem::path& target, const std::filesystem::path& iconFolder,
                     const std::vector<std::string>& iconNames, const std::string& documentEntry,
                     const DeflatedData& document, std::vector<std::string>* warnings) {
  const auto leftOut = [&](const std::string& name, const std::string& reason) {
    if (warnings) {
      warnings->push_back(
          Message(QT_TRANSLATE_NOOP("waybook", "The icon \"%1\" is not packed into '%2': %3"),
                  {Cp1251ToUtf8(name), target.native(), reason}));
    }
  };
  // All icons are read before the first is added to the archive: a growing vector would move the
  // strings and leave the archive's pointers dangling. It is also declared before `archive`, so
  // that it outlives it when an error is thrown.
  std::vector<IconData> icons;
  for (const std::string& name : iconNames) {
    if (name.empty()) continue;  // marks without an icon
    if (!HasPngIconName(name)) {
      leftOut(name, Message(QT_TRANSLATE_NOOP("waybook", "its name does not end with \".png\"")));
      continue;
    }
    const std::filesystem::path file = FindIconFile(iconFolder, name);
    // An icon without a usable file is skipped without a warning, and the export goes on.
    if (file.empty()) continue;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
      throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot read file %1"),
                          {SystemErrorText(file, errno)}));
    }
    std::string bytes = ReadFileBytes(file);
    if (!HasPngSignature(bytes)) {
      leftOut(name, Message(QT_TRANSLATE_NOOP("waybook", "the file '%1' is not a PNG image"),
                            {file.native()}));
      continue;
    }
    icons.push_back({Cp1251ToUtf8(name), std::move(bytes), st.st_mtime});
  }
  // Declared before `archive`, because discarding the archive on an error still calls back into
  // this object to free its source.
  DeflatedSource deflatedDocument(document);

  ZipError error;
  ZipSource buffer(zip_source_buffer_create(nullptr, 0, 0, error.get()));
  if (!buffer) Fail(target, error.Text());
  ZipArchive archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, error.get()));
  if (!archive) Fail(target, error.Text());
  // Closing the archive gives up its reference; without this second one the buffer would be gone
  // before WriteSourceToFile reads it.
  zip_source_keep(buffer.get());  // the archive's reference; ours stays for reading back

  for (const IconData& icon : icons) {
    AddEntry(archive.get(), target, icon.entryName, icon.bytes, icon.mtime);
  }
  // `size` is the length before deflating, so the test asks whether the document has any text.
  if (document.size == 0) {  // stored, as empty icons are
    AddEntry(archive.get(), target, documentEntry, {}, std::time(nullptr));
  } else {
    AddDeflatedEntry(archive.get(), target, documentEntry, deflatedDocument, std::time(nullptr));
  }
  // The sources are read here, not when they were added. After a failure the handle is still
  // valid, so its error can be read and `archive` can discard it.
  if (zip_close(archive.get()) != 0) Fail(target, zip_strerror(archive.get()));
  archive.release();  // closed and freed
  WriteSourceToFile(buffer.get(), target);
}

}  // namespace waybook
