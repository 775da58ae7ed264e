#pragma once
// The version of the program, set by the build.

namespace waybook {

inline constexpr const char* kVersion = WAYBOOK_VERSION;

}  // namespace waybook
