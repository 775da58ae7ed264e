#pragma once
// Base64 decoded 32 characters at a time with AVX2, where the processor
// has it: the long coordinate lists of a large table are most of its text.

#include <cstddef>

namespace waybook {

// Decodes the blocks of 32 alphabet characters at the start of `in` (of
// `size` characters), stopping before the first block that holds anything
// else (padding, white space, a stray byte) and before the last 32
// characters, which are left to the caller. Writes 24 bytes a block to
// `out`, which must have room for size / 4 * 3 bytes. Returns the
// characters decoded: 0 without AVX2.
std::size_t DecodeBase64Blocks(const unsigned char* in, std::size_t size, unsigned char* out);

}  // namespace waybook
