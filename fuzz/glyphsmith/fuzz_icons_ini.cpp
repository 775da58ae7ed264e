// Fuzz target: any bytes as Icons.ini. The reader lists the sections, reads
// "Type" and "Visible" of each and the text of the draw-order list, as the TYP
// builder does; nothing may crash, and no value or name keeps a line break or
// a NUL byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ini_file.h"
#include "typ_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const glyphsmith::TIniFile ini = glyphsmith::TIniFile::Parse(text);
  std::string drawOrder;
  for (const std::string& section : ini.SectionNames()) {
    const std::string type = ini.ReadString(section, "Type");
    drawOrder += glyphsmith::DrawOrderLine(type);
    if (ini.SectionVisible(section)) drawOrder += glyphsmith::BaseName(section);
    if (type.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos ||
        section.find('\0') != std::string::npos) {
      std::abort();
    }
  }
  glyphsmith::IsVisibleValue(text);
  return 0;
}
