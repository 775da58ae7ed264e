#include "export/kmz_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <system_error>

#include "database/cp1251.h"
#include "database/error.h"
#include "database/file_io.h"
#include "export/type_codes.h"

namespace waybook {
namespace {

struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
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

// An icon read into memory; the archive reads it when it is closed.
struct IconData {
  std::string entryName;  // UTF-8
  std::string bytes;
  std::time_t mtime = 0;
};

[[noreturn]] void Fail(const std::filesystem::path& target, const std::string& reason) {
  throw Error("Cannot write file '" + target.string() + "': " + reason);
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
  const auto [inBase, inReal] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
  return inBase == base.end() && inReal != real.end();
}

// A regular file that may go into the archive.
bool IsArchivableIcon(const std::filesystem::path& file, const std::filesystem::path& folder) {
  return IsRegularFile(file) && ResolvesInside(file, folder);
}

// Adds bytes that live until the archive is closed.
void AddEntry(zip_t* archive, const std::filesystem::path& target, const std::string& name,
              std::string_view bytes, std::time_t mtime) {
  ZipError error;
  ZipSource source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, error.get()));
  if (!source) Fail(target, error.Text());
  const zip_flags_t encoding = IsValidUtf8(name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_RAW;
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source.get(), encoding);
  if (index < 0) Fail(target, zip_strerror(archive));
  source.release();  // the archive owns it now
  const auto entry = static_cast<zip_uint64_t>(index);
  const bool stored = bytes.empty();
  if (zip_set_file_compression(archive, entry, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                               stored ? 0 : 9) != 0 ||
      zip_file_set_mtime(archive, entry, mtime, 0) != 0) {
    Fail(target, zip_strerror(archive));
  }
}

}  // namespace

std::string KmzDocumentEntryName(const std::filesystem::path& target) {
  std::filesystem::path name = target.filename();
  name.replace_extension(".kml");
  return name.string();
}

bool IsPlainIconName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos;
}

std::filesystem::path FindIconFile(const std::filesystem::path& iconFolder, std::string_view name) {
  if (!IsPlainIconName(name)) return {};
  const std::filesystem::path exact = iconFolder / Cp1251ToUtf8(name);
  if (IsArchivableIcon(exact, iconFolder)) return exact;
  // The viewer's icon folder comes from a file system that ignores case.
  const std::string wanted = LowerCaseCp1251(name);
  std::error_code error;
  for (std::filesystem::directory_iterator it(iconFolder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string entry = it->path().filename().string();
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
  std::vector<IconData> icons;
  for (const std::string& name : iconNames) {
    const std::filesystem::path file = FindIconFile(iconFolder, name);
    if (file.empty()) continue;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
      throw Error("Cannot read file " + SystemErrorText(file, errno));
    }
    icons.push_back({Cp1251ToUtf8(name), ReadFileBytes(file), st.st_mtime});
  }

  ZipError error;
  ZipSource buffer(zip_source_buffer_create(nullptr, 0, 0, error.get()));
  if (!buffer) Fail(target, error.Text());
  ZipArchive archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, error.get()));
  if (!archive) Fail(target, error.Text());
  zip_source_keep(buffer.get());  // the archive's reference; ours stays for reading back

  for (const IconData& icon : icons) {
    AddEntry(archive.get(), target, icon.entryName, icon.bytes, icon.mtime);
  }
  AddEntry(archive.get(), target, documentEntry, document, std::time(nullptr));
  if (zip_close(archive.get()) != 0) Fail(target, zip_strerror(archive.get()));
  archive.release();  // closed and freed

  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(buffer.get(), &st) != 0 || zip_source_open(buffer.get()) != 0) {
    Fail(target, zip_error_strerror(zip_source_error(buffer.get())));
  }
  std::string bytes(static_cast<std::size_t>(st.size), '\0');
  const zip_int64_t read = zip_source_read(buffer.get(), bytes.data(), st.size);
  zip_source_close(buffer.get());
  if (read < 0 || static_cast<zip_uint64_t>(read) != st.size) {
    Fail(target, "the archive could not be read back from memory");
  }
  WriteFileAtomically(target, bytes);
}

}  // namespace waybook
