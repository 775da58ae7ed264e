#pragma once
// Reading a datapacket in whichever form it comes.

#include <string_view>

#include "database/datapacket.h"

namespace waybook {

// Chooses the reader by content: the binary magic, else XML.
Datapacket ReadDatapacket(std::string_view bytes);

}  // namespace waybook
