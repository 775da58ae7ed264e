#pragma once
// Small PNG icons for generated projects, drawn here with QImage.

#include <filesystem>
#include <string>
#include <vector>

namespace waybook::generator {

// The icon file names, extension included (at most 20 characters, the width
// of "picname"). One has capitals, as icon folders often do.
std::vector<std::string> IconFileNames();

// Draws every icon and writes it into `folder` (created when missing).
// Throws Error naming the file that could not be written.
void WriteIcons(const std::filesystem::path& folder, int size = 16);

}  // namespace waybook::generator
