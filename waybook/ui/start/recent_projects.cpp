/*
 * Keeps the list of recent folders as a text file that is read afresh for each call and rewritten
 * whole when a folder is added.
 */
#include "ui/start/recent_projects.h"

#include <algorithm>
#include <sstream>

#include "database/datapacket/error.h"
#include "database/datapacket/file_io.h"

namespace waybook {
namespace {

constexpr const char* kRecentFile = "recent-projects";

}  // namespace

std::vector<std::string> RecentProjects(const std::filesystem::path& folder) {
  std::vector<std::string> dirs;
  std::string text;
  try {
    text = ReadFileBytes(folder / kRecentFile);
  } catch (const Error&) {
    return dirs;
  }
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line) && dirs.size() < kRecentProjectsKept) {
    // Lines that are not absolute paths are skipped, and of equal lines the first, the newest,
    // stays.
    if (!line.empty() && line.front() == '/' &&
        std::find(dirs.begin(), dirs.end(), line) == dirs.end()) {
      dirs.push_back(line);
    }
  }
  return dirs;
}

void RememberProject(const std::string& dir, const std::filesystem::path& folder) {
  // A line break inside a name would split it into two entries.
  if (dir.empty() || dir.find('\n') != std::string::npos) return;
  std::vector<std::string> dirs = RecentProjects(folder);
  // Removing the folder before inserting it moves a known one to the front. A new one added to
  // eight makes nine, and the last drops out.
  std::erase(dirs, dir);
  dirs.insert(dirs.begin(), dir);
  if (dirs.size() > kRecentProjectsKept) dirs.resize(kRecentProjectsKept);
  std::string text;
  for (const std::string& d : dirs) text += d + '\n';
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  WriteFileAtomically(folder / kRecentFile, text);
}

}  // namespace waybook
