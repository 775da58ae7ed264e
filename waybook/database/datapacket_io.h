#pragma once
// Reading a datapacket in whichever form it comes.

#include <string_view>

#include "database/datapacket.h"
#include "database/file_io.h"
#include "memory/huge_page_region.h"

namespace waybook {

// Chooses the reader by content: the binary magic, else XML.
Datapacket ReadDatapacket(std::string_view bytes);
// The same for a file's buffer, giving the parts already read back to the
// system as the reading goes on, so that the whole file and all its records
// are not held at once. The buffer's bytes are used up.
Datapacket ReadDatapacket(HugePageBuffer& bytes);
// The same from a file read in steps (XML) or whole (binary).
Datapacket ReadDatapacket(FileWindow& file);

}  // namespace waybook
