#pragma once
// Small projects written to a temporary folder for the project tests.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace waybook::project_test {

// The shared scratch folder, with the names these tests use.
class TempDir : public test::TempDir {
 public:
  const std::filesystem::path& path() const { return Path(); }
  // The path as text, ending with one separator.
  std::string dir() const { return Path().string() + "/"; }
};

// Makes a folder the current directory while the object lives.
class CurrentDir {
 public:
  explicit CurrentDir(const std::filesystem::path& dir);
  ~CurrentDir();
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;

 private:
  std::filesystem::path previous_;
};

struct CatRow {
  std::int64_t id;
  std::string name;
  bool visible = true;
};

struct MarkRow {
  std::optional<std::int64_t> id;
  std::string name;
  std::int64_t categoryid;
  std::int64_t scale1 = 0;
  std::optional<std::string> descr = std::nullopt;
  std::optional<std::string> picname = std::nullopt;
  std::string points = "";  // the "lonlatarr" bytes; empty gives one point
};

// One stored point record: two 80-bit extended values and 4 filler bytes.
std::string PointRecord(double lon, double lat);

// The tables' XML text as the engine writes it.
std::string CategoriesXml(const std::vector<CatRow>& rows, std::int64_t autoInc);
std::string MarksXml(const std::vector<MarkRow>& rows, std::int64_t autoInc);

// The same packet as another program might lay it out: a line break and
// indentation between elements, which the tables read alike.
std::string Reflowed(const std::string& xml);

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// Writes "Categorymarks.sml" and "marks.sml" into `dir`.
void WriteProject(const std::filesystem::path& dir, const std::string& catsXml,
                  const std::string& marksXml);

// A small project: two categories and three marks, files laid out as
// Reflowed gives them.
void WriteSampleProject(const std::filesystem::path& dir);

// A PNG file of one colour.
void WritePng(const std::filesystem::path& file, int width, int height, unsigned argb);

// The names of the entries of a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& dir);

}  // namespace waybook::project_test
