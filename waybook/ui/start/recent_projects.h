#pragma once
// The project folders opened last, newest first, for "Open Recent". They
// are kept in the state folder beside the recovery journals
// ($XDG_STATE_HOME/waybook/recent-projects, one folder a line), so that the
// program never rewrites the settings file a user edits by hand.

#include <filesystem>
#include <string>
#include <vector>

#include "database/project/recovery_journal.h"

namespace waybook {

inline constexpr std::size_t kRecentProjectsKept = 8;

// The folders, newest first; none when the list cannot be read.
std::vector<std::string> RecentProjects(const std::filesystem::path& folder = JournalFolder());

// Puts the folder first, keeping at most kRecentProjectsKept. Throws Error
// naming the file when the list cannot be written.
void RememberProject(const std::string& dir, const std::filesystem::path& folder = JournalFolder());

}  // namespace waybook
