#pragma once
// The icon images of a project: the PNG files of its "MarksIcons" folder.

#include <QImage>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace waybook {

inline constexpr const char* kIconFolder = "MarksIcons";

struct IconImage {
  // The file name as listed, extension included, in the tables' code page
  // (Windows-1251) so that a mark's "picname" finds it.
  std::string name;
  QImage image;
};

// The icons in the order of the folder listing. Owns its images.
class IconImageList {
 public:
  void Clear() { icons_.clear(); }
  void Append(std::string name, QImage image);

  std::size_t Count() const { return icons_.size(); }
  bool Empty() const { return icons_.empty(); }
  const IconImage& At(std::size_t i) const { return icons_[i]; }
  auto begin() const { return icons_.begin(); }
  auto end() const { return icons_.end(); }

  // The position of the first icon of that name, letter case ignored
  // (Latin and Cyrillic), or -1.
  long IndexOf(std::string_view name) const;
  // The image of that name, or nullptr.
  const QImage* Find(std::string_view name) const;

 private:
  std::vector<IconImage> icons_;
};

// The entries of `folder` whose names end with ".png" in any letter case,
// hidden ones included, sorted by name with ASCII letters compared as upper
// case (the order a Windows file system lists them in); names that differ
// only in case follow their byte order. A folder that does not exist or
// cannot be listed gives no entries.
std::vector<std::filesystem::path> ListIconFiles(const std::filesystem::path& folder);

// Icons are kept and shown at most this many pixels wide and high.
inline constexpr int kMaxIconSide = 256;
// A picture of more pixels than this is not decoded at all (as 32-bit pixels
// it would take 256 MB, the most Qt allocates for an image by default).
inline constexpr long long kMaxIconPixels = 64ll << 20;

// True when the bytes begin with the eight bytes every PNG file begins with.
bool HasPngSignature(std::string_view bytes);

// Decodes PNG bytes into an icon no larger than kMaxIconSide on either side
// (a larger picture is scaled down to fit, keeping its aspect, while it is
// decoded). Empty, with the reason in `problem`, when the bytes are not a PNG
// picture Qt can decode or hold more than kMaxIconPixels pixels. `scaled`,
// when given, tells whether the picture was scaled down.
std::optional<QImage> DecodeIconImage(std::string_view bytes, std::string& problem,
                                      bool* scaled = nullptr);

// Decodes one PNG file as DecodeIconImage does. Throws Error naming the file
// and the reason; a FIFO or a device is refused without being read
// (NotRegularFileError).
QImage LoadPngImage(const std::filesystem::path& file);

// The name under which a listed file is kept: a UTF-8 file name that
// Windows-1251 can hold is converted to it; any other name stays as it is.
std::string IconNameOf(const std::filesystem::path& file);

}  // namespace waybook
