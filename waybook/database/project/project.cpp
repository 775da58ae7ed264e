#include "database/project/project.h"

#include <system_error>

#include "database/project/marks_tables.h"
#include "database/project/reindex.h"

namespace waybook {

std::string ProjectDirFromPath(std::string_view path) {
  std::string text(path);
  text += std::filesystem::path::preferred_separator;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(text, error);
  if (error) {
    throw Error("Cannot open the project directory '" + std::string(path) +
                "': " + error.message());
  }
  std::string dir = absolute.lexically_normal().string();
  if (dir.empty() || dir.back() != std::filesystem::path::preferred_separator) {
    dir += std::filesystem::path::preferred_separator;
  }
  return dir;
}

MarksProject::MarksProject() {
  ConfigureCategoriesTable(cats_);
  ConfigureMarksTable(marks_, cats_);
}

std::string MarksProject::Caption() const {
  if (FProjectDir.empty()) return kNoProjectCaption;
  return kProjectCaptionPrefix + FProjectDir;
}

void MarksProject::OpenProject(std::string_view path) {
  FProjectDir = ProjectDirFromPath(path);
  LoadIconImages(FProjectDir);

  const std::filesystem::path catsFile = FProjectDir + kCategoriesFile;
  catsOrigin_.clear();
  cats_.LoadFromFile(catsFile);
  catsOrigin_ = catsFile;

  const std::filesystem::path marksFile = FProjectDir + kMarksFile;
  marksOrigin_.clear();
  marks_.LoadFromFile(marksFile);
  marksOrigin_ = marksFile;
}

void MarksProject::LoadIconImages(const std::string& dir) {
  FIconImages.Clear();
  for (const auto& file : ListIconFiles(std::filesystem::path(dir) / kIconFolder)) {
    QImage image = LoadPngImage(file);
    FIconImages.Append(IconNameOf(file), std::move(image));
  }
}

void MarksProject::ReindexMarks() { waybook::ReindexMarks(marks_); }

}  // namespace waybook
