#pragma once

#include "database/datapacket/message_text.h"

#include <QtGlobal>

#include <stdexcept>
#include <string>

namespace waybook {

// An error whose message is what the user sees.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The engine's messages, as users of the viewer know them (English; shown
// through Message).
inline constexpr const char* kMismatchInDatapacket =
    QT_TRANSLATE_NOOP("waybook", "Mismatch in datapacket.");
inline constexpr const char* kNoMetaData =
    QT_TRANSLATE_NOOP("waybook", "Datapacket contains no meta data.");
inline constexpr const char* kClosedDataset =
    QT_TRANSLATE_NOOP("waybook", "Cannot perform this operation on a closed dataset");

}  // namespace waybook
