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

namespace waybook {
namespace {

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
  if (name.size() < kExtension.size()) return false;
  const std::string_view tail = name.substr(name.size() - kExtension.size());
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    if (asciiUpper(static_cast<unsigned char>(tail[i])) != kExtension[i]) return false;
  }
  return true;
}

// ASCII letters as upper case first, then the bytes themselves.
bool listingLess(std::string_view a, std::string_view b) {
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

long IconImageList::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < icons_.size(); ++i) {
    if (equalsNoCase(icons_[i].name, name)) return long(i);
  }
  return -1;
}

const QImage* IconImageList::Find(std::string_view name) const {
  const long i = IndexOf(name);
  return i < 0 ? nullptr : &icons_[std::size_t(i)].image;
}

std::vector<std::filesystem::path> ListIconFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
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

QImage LoadPngImage(const std::filesystem::path& file) {
  // Read through ReadFileBytes, so that a FIFO or a device named like an icon
  // is refused instead of read.
  QByteArray bytes = QByteArray::fromStdString(ReadFileBytes(file));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  reader.setAutoDetectImageFormat(false);
  QImage image = reader.read();
  if (image.isNull()) {
    throw Error("Cannot load the icon image '" + file.string() +
                "': " + reader.errorString().toStdString());
  }
  return image;
}

std::string IconNameOf(const std::filesystem::path& file) {
  std::string name = file.filename().string();
  if (!IsValidUtf8(name)) return name;
  bool lossy = false;
  std::string converted = Utf8ToCp1251(name, &lossy);
  return lossy ? name : converted;
}

}  // namespace waybook
