// CRC-32 as zlib computes it, folded with carry-less multiplication where
// the processor has it (about ten times zlib's speed), else zlib's own.

#include <immintrin.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace waybook {
namespace {

std::uint32_t zlibCrc32(std::uint32_t crc, const char* data, std::size_t size) {
  while (size > 0) {
    const std::size_t n = size < (std::size_t(1) << 30) ? size : (std::size_t(1) << 30);
    crc = std::uint32_t(::crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(n)));
    data += n;
    size -= n;
  }
  return crc;
}

// Folds 64 bytes at a time into four 128-bit remainders, then those into one,
// whose CRC (a 16-byte message) is the CRC of everything folded. The
// constants are powers of x modulo the CRC's polynomial, bit-reflected.
__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i load(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("pclmul,sse4.1"))) std::uint32_t foldedCrc32(std::uint32_t crc,
                                                                   const char* data,
                                                                   std::size_t size) {
  const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  __m128i x0 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(int(~crc)));
  __m128i x1 = load(data + 16);
  __m128i x2 = load(data + 32);
  __m128i x3 = load(data + 48);
  data += 64;
  size -= 64;
  for (; size >= 64; data += 64, size -= 64) {
    x0 = fold(x0, k1k2, load(data));
    x1 = fold(x1, k1k2, load(data + 16));
    x2 = fold(x2, k1k2, load(data + 32));
    x3 = fold(x3, k1k2, load(data + 48));
  }
  __m128i x = fold(x0, k3k4, x1);
  x = fold(x, k3k4, x2);
  x = fold(x, k3k4, x3);
  for (; size >= 16; data += 16, size -= 16) x = fold(x, k3k4, load(data));
  alignas(16) char rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
  // The raw remainder of the folded message is that of these 16 bytes.
  const std::uint32_t folded = zlibCrc32(0xFFFFFFFFu, rest, sizeof rest);
  return zlibCrc32(folded, data, size);
}

bool hasCarrylessMultiply() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return has;
}

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes) {
  if (bytes.size() >= 256 && hasCarrylessMultiply()) {
    return foldedCrc32(crc, bytes.data(), bytes.size());
  }
  return zlibCrc32(crc, bytes.data(), bytes.size());
}

}  // namespace waybook
