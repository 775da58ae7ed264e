#pragma once
// Reading a datapacket in whichever form it comes.

#include <string_view>

#include "database/datapacket/datapacket.h"
#include "database/datapacket/file_io.h"

namespace waybook {

// Chooses the reader by content: the binary magic, else XML.
Datapacket ReadDatapacket(std::string_view bytes);
// The same from a file read in steps (XML) or whole (binary).
Datapacket ReadDatapacket(FileWindow& file);

}  // namespace waybook
