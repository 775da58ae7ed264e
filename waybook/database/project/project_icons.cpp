/*
 * Turns the PNG files of a folder into named icons that marks look up by name. ListIconFiles gives
 * the paths in a fixed order, LoadPngImage reads and decodes one file, IconNameOf turns its file
 * name into table text, and the caller appends both to an IconImageList. Decoding reports a
 * problem as text, which LoadPngImage raises as an Error naming the file.
 */
#include "database/project/project_icons.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <system_error>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/error.h"
#include "database/datapacket/file_io.h"
#include "database/datapacket/message_text.h"

namespace waybook {
namespace {

// Works on table text, one byte to a character, so names of different length can't match. Equal
// bytes skip the code point lookup.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y && Cp1251LowerCodePoint(x) != Cp1251LowerCodePoint(y)) return false;
  }
  return true;
}

unsigned char asciiUpper(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

bool hasPngExtension(std::string_view name) {
  constexpr std::string_view kExtension = ".PNG";
  // Without this check the subtraction below would wrap around for a short name. The name ".png"
  // itself passes.
  if (name.size() < kExtension.size()) return false;
  const std::string_view tail = name.substr(name.size() - kExtension.size());
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    if (asciiUpper(static_cast<unsigned char>(tail[i])) != kExtension[i]) return false;
  }
  return true;
}

// ASCII letters as upper case first, then the bytes themselves.
bool listingLess(std::string_view a, std::string_view b) {
  // Upper case decides where signs between the two letter ranges go: "a_b" comes after "ab", as
  // '_' is 95 and 'B' is 66. A name that begins another comes first. Names differing only in ASCII
  // case fall through to the byte comparison, so "A.png" precedes "a.png" and the order never
  // depends on how the folder was read.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = asciiUpper(static_cast<unsigned char>(a[i]));
    const auto y = asciiUpper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace

void IconImageList::Append(std::string name, QImage image) {
  icons_.push_back({std::move(name), std::move(image)});
}

// The first match wins, so of two names that differ only in case the one appended earlier is
// found. Returns -1 for no match.
long IconImageList::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < icons_.size(); ++i) {
    if (equalsNoCase(icons_[i].name, name)) return long(i);
  }
  return -1;
}

// The pointer leads into the list's own storage: use it before the list is changed. Null means no
// icon has that name.
const QImage* IconImageList::Find(std::string_view name) const {
  const long i = IndexOf(name);
  return i < 0 ? nullptr : &icons_[std::size_t(i)].image;
}

std::vector<std::filesystem::path> ListIconFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A missing or unreadable folder sets the error, skips the loop and gives an empty list instead
  // of an exception.
  std::filesystem::directory_iterator it(folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::string name = it->path().filename().string();
    if (hasPngExtension(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return listingLess(a, b); });
  std::vector<std::filesystem::path> files;
  files.reserve(names.size());
  for (const auto& name : names) files.push_back(folder / name);
  return files;
}

bool HasPngSignature(std::string_view bytes) {
  return bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8));
}

// On failure the result is empty and `problem` holds the reason; on success `problem` is left
// untouched.
std::optional<QImage> DecodeIconImage(std::string_view bytes, std::string& problem, bool* scaled) {
  if (scaled) *scaled = false;
  if (!HasPngSignature(bytes)) {
    problem = "not a PNG image";
    return std::nullopt;
  }
  // The array refers to the caller's bytes without copying them, so they must stay in place until
  // the reader is done.
  QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  // Keeps Qt from trying other image formats on these bytes.
  reader.setAutoDetectImageFormat(false);
  // Asked before any pixels are decoded, so an oversized image is turned away before memory is
  // spent on it.
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) {
    problem = "the PNG image has no valid size (" + reader.errorString().toStdString() + ")";
    return std::nullopt;
  }
  // Multiplied as long long: 70000 x 70000 is 4,900,000,000, too large for an int.
  if (static_cast<long long>(size.width()) * size.height() > kMaxIconPixels) {
    problem = "the image is " + std::to_string(size.width()) + " x " +
              std::to_string(size.height()) + " pixels, more than an icon may have";
    return std::nullopt;
  }
  if (size.width() > kMaxIconSide || size.height() > kMaxIconSide) {
    // Keeping the aspect ratio can round the short side to 0: with a limit of 64, 1000 x 2 would
    // become 64 x 0. expandedTo makes that 64 x 1.
    reader.setScaledSize(
        size.scaled(kMaxIconSide, kMaxIconSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  }
  QImage image = reader.read();
  if (image.isNull()) {
    problem = reader.errorString().toStdString();
    return std::nullopt;
  }
  if (scaled) *scaled = image.size() != size;
  // A reader that decoded at full size after all: scaled here.
  if (image.width() > kMaxIconSide || image.height() > kMaxIconSide) {
    image = image.scaled(kMaxIconSide, kMaxIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

QImage LoadPngImage(const std::filesystem::path& file) {
  // Read through ReadFileBytes, so that a FIFO or a device named like an icon
  // is refused instead of read.
  const std::string bytes = ReadFileBytes(file);
  std::string problem;
  std::optional<QImage> image = DecodeIconImage(bytes, problem);
  if (!image) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook", "Cannot load the icon image '%1': %2"),
                        {file.native(), problem}));
  }
  return std::move(*image);
}

// The extension stays in the name. Bytes that are not valid UTF-8 are kept as they are, and so is
// a name with characters that CP1251 lacks, since a lossy form could make different files share a
// name.
std::string IconNameOf(const std::filesystem::path& file) {
  std::string name = file.filename().string();
  if (!IsValidUtf8(name)) return name;
  bool lossy = false;
  std::string converted = Utf8ToCp1251(name, &lossy);
  return lossy ? name : converted;
}

}  // namespace waybook
