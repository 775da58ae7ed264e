#pragma once

#include <stdexcept>
#include <string>

namespace waybook {

// An error whose message is what the user sees.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The engine's messages, as users of the viewer know them.
inline constexpr const char* kMismatchInDatapacket = "Mismatch in datapacket.";
inline constexpr const char* kNoMetaData = "Datapacket contains no meta data.";
inline constexpr const char* kClosedDataset = "Cannot perform this operation on a closed dataset";

}  // namespace waybook
