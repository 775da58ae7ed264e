// KMZ archives: entries, their order, compression, times and names, and the
// icon names that must not reach into other folders.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <cstring>
#include <ctime>
#include <random>

#include "database/datapacket/error.h"
#include "export/deflate_stream.h"
#include "export/kml_writer.h"
#include "export/kmz_archive.h"
#include "export/marks_exporter.h"
#include "export/parallel_deflate.h"
#include "export_fixture.h"

namespace waybook {
namespace {

using test::Cp;

// What every PNG file begins with: an icon is packed only when its file does.
const std::string kPng("\x89PNG\r\n\x1a\n", 8);

// One entry as the archive's central directory describes it.
struct CentralEntry {
  std::string name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
};

std::uint16_t U16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t U32(const std::string& b, std::size_t at) {
  return U16(b, at) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

// Reads the central directory of an archive without a comment.
std::vector<CentralEntry> CentralDirectory(const std::string& zip) {
  EXPECT_GE(zip.size(), 22u);
  const std::size_t end = zip.size() - 22;
  EXPECT_EQ(U32(zip, end), 0x06054b50u) << "end record not last: the archive has a comment";
  std::vector<CentralEntry> entries;
  std::size_t at = U32(zip, end + 16);
  for (int i = 0, n = U16(zip, end + 10); i < n; ++i) {
    EXPECT_EQ(U32(zip, at), 0x02014b50u);
    CentralEntry e;
    e.flags = U16(zip, at + 8);
    e.method = U16(zip, at + 10);
    e.dosTime = U16(zip, at + 12);
    e.dosDate = U16(zip, at + 14);
    const std::size_t nameLength = U16(zip, at + 28);
    e.name = zip.substr(at + 46, nameLength);
    entries.push_back(e);
    at += 46 + nameLength + U16(zip, at + 30) + U16(zip, at + 32);
  }
  return entries;
}

// The DOS date and time of a moment in local time, as ZIP entries hold it.
std::pair<std::uint16_t, std::uint16_t> DosDateTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return {static_cast<std::uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 |
                                     local.tm_mday),
          static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2)};
}

std::string EntryBytes(const std::filesystem::path& archive, const std::string& name) {
  int error = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!za) return "<cannot open archive>";
  std::string bytes;
  zip_stat_t st;
  zip_file_t* file = nullptr;
  if (zip_stat(za, name.c_str(), ZIP_FL_ENC_UTF_8, &st) == 0 &&
      (file = zip_fopen(za, name.c_str(), ZIP_FL_ENC_UTF_8)) != nullptr) {
    bytes.resize(st.size);
    if (zip_fread(file, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size))
      bytes = "<short>";
    zip_fclose(file);
  } else {
    bytes = "<no entry " + name + ">";
  }
  zip_close(za);
  return bytes;
}

// An entry's bytes as stored, still compressed, and what the archive says of them.
struct RawEntry {
  std::string compressed;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  std::uint16_t method = 0;
};

RawEntry RawEntryOf(const std::filesystem::path& archive, const std::string& name) {
  RawEntry entry;
  int error = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!za) return entry;
  zip_stat_t st;
  zip_file_t* file = nullptr;
  if (zip_stat(za, name.c_str(), ZIP_FL_ENC_UTF_8, &st) == 0 &&
      (file = zip_fopen(za, name.c_str(), ZIP_FL_ENC_UTF_8 | ZIP_FL_COMPRESSED)) != nullptr) {
    entry.compressed.resize(st.comp_size);
    if (zip_fread(file, entry.compressed.data(), st.comp_size) !=
        static_cast<zip_int64_t>(st.comp_size)) {
      entry.compressed = "<short>";
    }
    zip_fclose(file);
    entry.crc = st.crc;
    entry.size = st.size;
    entry.method = st.comp_method;
  }
  zip_close(za);
  return entry;
}

std::time_t ModificationTime(const std::filesystem::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return st.st_mtime;
}

TEST(KmzTest, DocumentEntryNames) {
  const struct {
    const char* target;
    const char* entry;
  } cases[] = {
      {"/maps/trip.kmz", "trip.kml"}, {"trip", "trip.kml"},     {"a.b.kmz", "a.b.kml"},
      {"dir.x/trip", "trip.kml"},     {"TRIP.KMZ", "TRIP.kml"}, {"waybook.kmz", "waybook.kml"},
  };
  for (const auto& c : cases) EXPECT_EQ(KmzDocumentEntryName(c.target), c.entry) << c.target;
}

TEST(KmzTest, IconFilesAreFoundOnlyInTheIconFolder) {
  test::TempDir dir;
  const auto icons = dir.Path() / "MarksIcons";
  test::WriteFile(icons / "airport.png", "a");
  test::WriteFile(icons / "Музей.png", "m");
  test::WriteFile(dir.Path() / "secret.png", "s");
  std::filesystem::create_directories(icons / "folder.png");
  std::filesystem::create_directories(icons / "sub");
  test::WriteFile(icons / "sub" / "x.png", "x");
  // Links: to a file outside (relative and absolute), and to files inside.
  std::filesystem::create_symlink("../secret.png", icons / "leak.png");
  std::filesystem::create_symlink(dir.Path() / "secret.png", icons / "Absolute.png");
  std::filesystem::create_symlink("../MarksIcons/../secret.png", icons / "roundabout.png");
  std::filesystem::create_symlink("airport.png", icons / "alias.png");
  std::filesystem::create_symlink("sub/x.png", icons / "deeper.png");
  ASSERT_EQ(::mkfifo((icons / "fifo.png").c_str(), 0600), 0);
  const struct {
    std::string name;
    std::string found;  // file name in the icon folder, or empty
  } cases[] = {
      {"airport.png", "airport.png"},
      {"AIRPORT.png", "airport.png"},
      {Cp("Музей.png"), "Музей.png"},
      {Cp("мУЗЕЙ.PNG"), "Музей.png"},
      {"../secret.png", ""},
      {(dir.Path() / "secret.png").string(), ""},
      {"sub/x.png", ""},
      {"sub\\x.png", ""},
      {"..", ""},
      {".", ""},
      {"", ""},
      {"folder.png", ""},
      {"missing.png", ""},
      {"leak.png", ""},
      {"absolute.png", ""},
      {"roundabout.png", ""},
      {"alias.png", "alias.png"},
      {"deeper.png", "deeper.png"},
      {"fifo.png", ""},
  };
  for (const auto& c : cases) {
    const auto file = FindIconFile(icons, c.name);
    EXPECT_EQ(file.empty() ? "" : file.filename().string(), c.found) << c.name;
    if (!file.empty()) {
      EXPECT_EQ(file.parent_path(), icons);
    }
  }
}

// A shared icon folder may be a link; what is packed from it is still only
// a picture: a name ending with ".png" (any case) of a file beginning with
// the PNG signature. Everything else stays out with a warning naming it.
TEST(KmzTest, OnlyPngPicturesArePackedFromALinkedIconFolder) {
  test::TempDir dir;
  const std::string png = kPng + "rest of a picture";
  const auto shared = dir.Path() / "home" / ".ssh";
  test::WriteFile(shared / "id_rsa", "-----BEGIN OPENSSH PRIVATE KEY-----");
  test::WriteFile(shared / "id_rsa.pub", png);
  test::WriteFile(shared / "camp.png", png);
  test::WriteFile(shared / "Upper.PNG", png);
  test::WriteFile(shared / "key.png", "-----BEGIN OPENSSH PRIVATE KEY-----");
  std::filesystem::create_directories(dir.Path() / "app");
  std::filesystem::create_directory_symlink(shared, dir.Path() / "app" / "MarksIcons");
  const auto target = dir.Path() / "out.kmz";
  std::vector<std::string> warnings;
  WriteKmzArchive(target, dir.Path() / "app" / "MarksIcons",
                  {"id_rsa", "camp.png", "id_rsa.pub", "key.png", "upper.png", "missing.png"},
                  "out.kml", DeflatedData{}, &warnings);
  std::vector<std::string> names;
  for (const CentralEntry& e : CentralDirectory(test::ReadFile(target))) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"camp.png", "upper.png", "out.kml"}));
  EXPECT_EQ(EntryBytes(target, "camp.png"), png);
  ASSERT_EQ(warnings.size(), 3u) << testing::PrintToString(warnings);
  EXPECT_TRUE(warnings[0].starts_with("The icon \"id_rsa\" is not packed into '" + target.string() +
                                      "': its name does not end with \".png\""))
      << warnings[0];
  EXPECT_NE(warnings[1].find("\"id_rsa.pub\""), std::string::npos) << warnings[1];
  EXPECT_NE(warnings[2].find("\"key.png\" is not packed"), std::string::npos) << warnings[2];
  EXPECT_NE(warnings[2].find("is not a PNG image"), std::string::npos) << warnings[2];
  EXPECT_TRUE(HasPngIconName("a.PnG"));
  EXPECT_FALSE(HasPngIconName(".png"));
  EXPECT_FALSE(HasPngIconName("a.png.txt"));
}

// The same through the export: the mark's icon named "id_rsa" is not packed,
// and the exporter says so.
TEST(KmzTest, TheExportSaysWhichIconsItLeftOut) {
  test::TempDir dir;
  const auto shared = dir.Path() / "keys";
  test::WriteFile(shared / "id_rsa", "-----BEGIN OPENSSH PRIVATE KEY-----");
  test::WriteProject(dir.Path() / "app", {{1, "Mine", true}},
                     {{.id = 1,
                       .categoryid = 1,
                       .name = "home",
                       .points = test::Points({{1, 2}}),
                       .picname = "id_rsa"}});
  std::filesystem::create_directory_symlink(shared, dir.Path() / "app" / "MarksIcons");
  test::OpenProject project(dir.Path() / "app", dir.Path() / "app");
  const auto target = dir.Path() / "out.kmz";
  project.exporter.ExportKmz(TExportScope::esVisible, target.string());
  std::vector<std::string> names;
  for (const CentralEntry& e : CentralDirectory(test::ReadFile(target))) names.push_back(e.name);
  EXPECT_EQ(names, std::vector<std::string>{"out.kml"});
  EXPECT_EQ(test::ReadFile(target).find("PRIVATE KEY"), std::string::npos);
  ASSERT_EQ(project.exporter.Warnings().size(), 1u);
  EXPECT_NE(project.exporter.Warnings()[0].find("\"id_rsa\" is not packed"), std::string::npos);
}

// Text of the given size, lines of a few words and numbers.
std::string DocumentText(std::size_t size) {
  static const char* const kWords[] = {"<Placemark>", "<name>",  "Родник",      "Camp",
                                       "</name>",     "<Point>", "coordinates", "</Placemark>"};
  std::mt19937 random(5);
  std::string text;
  while (text.size() < size) {
    text += kWords[random() % std::size(kWords)];
    text += std::to_string(random() % 100000);
    text += random() % 4 == 0 ? "\r\n" : " ";
  }
  text.resize(size);
  return text;
}

// The document comes in pieces and is deflated before it reaches the
// archive, by the archive or by a stream it was written to as it was made;
// the archive must hold that stream as it is, described by the right method,
// size and CRC, and give the document back.
TEST(KmzDocumentTest, TheDeflatedDocumentIsStoredAsItIs) {
  test::TempDir dir;
  test::WriteFile(dir.Path() / "icons" / "airport.png", kPng + std::string(3000, 'A') + "airport");
  const std::string big = DocumentText((std::size_t{5} << 20) / 2);  // two chunks and a half
  const std::string_view view = big;
  const struct {
    const char* name;
    std::vector<std::string_view> pieces;
  } cases[] = {
      {"no pieces", {}},
      {"empty pieces", {"", ""}},
      {"one byte", {"x"}},
      {"chunks in odd pieces",
       {view.substr(0, 3), "", view.substr(3, 1 << 20), view.substr(3 + (1 << 20))}},
  };
  for (const auto& c : cases) {
    std::string document;
    for (std::string_view piece : c.pieces) document += piece;
    for (const bool streamed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (streamed ? ", streamed" : ", in pieces"));
      const auto target = dir.Path() / "trip.kmz";
      if (streamed) {
        // As the placemarks come: a few hundred bytes at a time.
        DeflateStream stream;
        for (std::string_view piece : c.pieces) {
          for (; piece.size() > 300; piece.remove_prefix(300)) stream.Write(piece.substr(0, 300));
          stream.Write(piece);
        }
        WriteKmzArchive(target, dir.Path() / "icons", {"airport.png"}, "trip.kml", stream.Finish());
      } else {
        WriteKmzArchive(target, dir.Path() / "icons", {"airport.png"}, "trip.kml", c.pieces);
      }

      const auto entries = CentralDirectory(test::ReadFile(target));
      ASSERT_EQ(entries.size(), 2u);
      EXPECT_EQ(entries[0].name, "airport.png");
      EXPECT_EQ(entries[1].name, "trip.kml");
      EXPECT_TRUE(EntryBytes(target, "trip.kml") == document);
      const RawEntry raw = RawEntryOf(target, "trip.kml");
      EXPECT_EQ(raw.size, document.size());
      EXPECT_EQ(raw.crc, crc32(0, reinterpret_cast<const Bytef*>(document.data()),
                               static_cast<uInt>(document.size())));
      if (document.empty()) {
        EXPECT_EQ(raw.method, ZIP_CM_STORE);
        continue;
      }
      EXPECT_EQ(raw.method, ZIP_CM_DEFLATE);
      EXPECT_TRUE(raw.compressed == ParallelDeflate(c.pieces).bytes) << "deflated again";
      // Flagged as deflated at the highest level, as the icons deflated by libzip are.
      EXPECT_EQ(entries[1].flags & 0x0006, entries[0].flags & 0x0006);
      EXPECT_NE(entries[0].flags & 0x0006, 0);
    }
  }
  // The document in one piece gives the same entry.
  const auto whole = dir.Path() / "whole.kmz";
  WriteKmzArchive(whole, dir.Path() / "icons", {}, "whole.kml", view);
  EXPECT_TRUE(RawEntryOf(whole, "whole.kml").compressed == ParallelDeflate({&view, 1}).bytes);
  EXPECT_TRUE(EntryBytes(whole, "whole.kml") == big);
}

// root/app is both the project and the program's folder, as in a batch run.
class KmzExportTest : public testing::Test {
 protected:
  KmzExportTest() {
    test::WriteProject(app(), test::StandardCategories(), test::StandardMarks());
    test::WriteFile(icons() / "airport.png", kPng + std::string(3000, 'A') + "airport");
    test::WriteFile(icons() / "park.png", kPng);
    test::WriteFile(icons() / "Музей.png", kPng + "museum");
    test::WriteFile(icons() / "hidden.png", kPng + "hidden");  // only a hidden category uses it
    test::WriteFile(app() / "secret.png", kPng + "secret");    // named "../secret.png" by a mark
    project_ = std::make_unique<test::OpenProject>(app(), app());
  }
  std::filesystem::path app() const { return root_.Path() / "app"; }
  std::filesystem::path icons() const { return app() / "MarksIcons"; }

  test::TempDir root_;
  std::unique_ptr<test::OpenProject> project_;
};

TEST_F(KmzExportTest, IconsInListOrderThenTheDocument) {
  const auto target = root_.Path() / "out" / "trip.kmz";
  std::filesystem::create_directories(target.parent_path());
  test::WriteFile(target, "an older file");
  const std::time_t before = std::time(nullptr);
  project_->exporter.ExportKmz(TExportScope::esVisible, target.string());
  const std::time_t after = std::time(nullptr);
  EXPECT_TRUE(project_->exporter.KmzMode());
  EXPECT_EQ(project_->exporter.ExportCount(), 9);
  EXPECT_EQ(test::FolderNames(target.parent_path()), std::vector<std::string>{"trip.kmz"});

  const std::string zip = test::ReadFile(target);
  const auto entries = CentralDirectory(zip);
  ASSERT_EQ(entries.size(), 4u);
  // "Airport.PNG" was met first and stands for airport.png; "", "../secret.png",
  // and "ic\x01on.png" have no file in the icon folder.
  EXPECT_EQ(entries[0].name, "Airport.PNG");
  EXPECT_EQ(entries[1].name, "park.png");
  EXPECT_EQ(entries[2].name, "Музей.png");
  EXPECT_EQ(entries[3].name, "trip.kml");
  const std::uint16_t methods[] = {ZIP_CM_DEFLATE, ZIP_CM_DEFLATE, ZIP_CM_DEFLATE, ZIP_CM_DEFLATE};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].method, methods[i]) << entries[i].name;
    EXPECT_EQ((entries[i].flags & 0x0800) != 0, i == 2) << entries[i].name << ": UTF-8 flag";
  }
  const std::pair<std::uint16_t, std::uint16_t> fileTimes[] = {
      DosDateTime(ModificationTime(icons() / "airport.png")),
      DosDateTime(ModificationTime(icons() / "park.png")),
      DosDateTime(ModificationTime(icons() / "Музей.png"))};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::make_pair(entries[i].dosDate, entries[i].dosTime), fileTimes[i]);
  }
  const auto documentTime = std::make_pair(entries[3].dosDate, entries[3].dosTime);
  EXPECT_TRUE(documentTime == DosDateTime(before) || documentTime == DosDateTime(after));

  EXPECT_EQ(EntryBytes(target, "Airport.PNG"), test::ReadFile(icons() / "airport.png"));
  EXPECT_EQ(EntryBytes(target, "park.png"), kPng);
  EXPECT_EQ(EntryBytes(target, "Музей.png"), kPng + "museum");
  test::ExpectGolden("visible_kmz.kml", EntryBytes(target, "trip.kml"));
}

TEST_F(KmzExportTest, AnIconLinkedToAFileOutsideTheIconFolderIsLeftOut) {
  // The icon of a point mark, "Музей.png", is a link to app/secret.png.
  std::filesystem::remove(icons() / "Музей.png");
  std::filesystem::create_symlink("../secret.png", icons() / "Музей.png");
  const auto target = root_.Path() / "trip.kmz";
  project_->exporter.ExportKmz(TExportScope::esVisible, target.string());
  std::vector<std::string> names;
  for (const CentralEntry& entry : CentralDirectory(test::ReadFile(target))) {
    names.push_back(entry.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Airport.PNG", "park.png", "trip.kml"}));
  // The placemark keeps its reference to "Музей.png"; the document is the same.
  test::ExpectGolden("visible_kmz.kml", EntryBytes(target, "trip.kml"));
}

TEST_F(KmzExportTest, AnEmptyScopeGivesTheDocumentAlone) {
  for (project_->cats.First(); !project_->cats.Eof(); project_->cats.Next()) {
    if (project_->cats.AsString(project_->cats.Field("name")) == "Empty") break;
  }
  const auto target = root_.Path() / "empty";
  project_->exporter.ExportKmz(TExportScope::esCategory, target.string());
  const auto entries = CentralDirectory(test::ReadFile(target));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "empty.kml");
  EXPECT_EQ(EntryBytes(target, "empty.kml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<kml xmlns=\"http://earth.google.com/kml/2.0\">\r\n<Document>\r\n</Document>\r\n"
            "</kml>\r\n");
  EXPECT_EQ(project_->exporter.ShowExportCount(), "Exported 0 objects");
}

TEST_F(KmzExportTest, TheSameExportTwiceGivesTheSameArchive) {
  // The document's time may differ by a second between runs; icons never.
  const auto a = root_.Path() / "a.kmz";
  const auto b = root_.Path() / "b.kmz";
  project_->exporter.ExportKmz(TExportScope::esVisible, a.string());
  project_->exporter.ExportKmz(TExportScope::esVisible, b.string());
  EXPECT_EQ(EntryBytes(a, "a.kml"), EntryBytes(b, "b.kml"));
  EXPECT_EQ(CentralDirectory(test::ReadFile(a))[0].dosTime,
            CentralDirectory(test::ReadFile(b))[0].dosTime);
}

TEST_F(KmzExportTest, AnUnwritableTargetIsReported) {
  const auto target = root_.Path() / "no" / "such" / "x.kmz";
  EXPECT_THROW(project_->exporter.ExportKmz(TExportScope::esVisible, target.string()), Error);
  EXPECT_FALSE(std::filesystem::exists(target.parent_path()));
}

}  // namespace
}  // namespace waybook
