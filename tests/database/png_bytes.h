#pragma once
// PNG files made in tests.

#include <cstdint>
#include <string>

namespace waybook::test {

// A PNG file whose header claims the size given, with no picture data: what
// a picture far too large to decode looks like before it is decoded.
std::string PngHeader(std::uint32_t width, std::uint32_t height);

}  // namespace waybook::test
