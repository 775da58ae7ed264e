/*
 * Turns blocks of 32 Base64 characters into 24 bytes each, working on all 32 at once. Each
 * character is matched to its range, moved to its 6-bit value by that range's offset, and the
 * values are then joined and put in byte order. The exported function takes this path only if the
 * processor has AVX2 and otherwise returns 0, so the caller must be ready to decode what remains,
 * up to the whole text.
 */
#include "database/datapacket/base64_blocks.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace waybook {

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// Every range of the alphabet lies below 128, so signed comparisons of
// bytes leave every byte from 128 up outside all of them.
__attribute__((target("avx2"))) __m256i above(__m256i v, char c) {
  return _mm256_cmpgt_epi8(v, _mm256_set1_epi8(c));
}
__attribute__((target("avx2"))) __m256i below(__m256i v, char c) {
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(c), v);
}
__attribute__((target("avx2"))) __m256i shift(__m256i mask, char by) {
  return _mm256_and_si256(mask, _mm256_set1_epi8(by));
}

__attribute__((target("avx2"))) std::size_t decodeBlocks(const unsigned char* in, std::size_t size,
                                                         unsigned char* out) {
  // Four 6-bit values into 24 bits, then those bytes in order, 12 of each lane.
  const __m256i pairs = _mm256_set1_epi32(0x01400140);
  // For "TWFu" the values 19, 22, 5, 46 become 19*64+22 = 1238 and 5*64+46 = 366, then
  // 1238*4096+366 = 0x4D616E: "Man", with its last byte lowest in memory.
  const __m256i quads = _mm256_set1_epi32(0x00011000);
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2,
                                         1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  std::size_t done = 0;
  // The store below writes 32 bytes of which 24 count. With 64 characters left, 48 bytes of output
  // are still due, so the other 8 stay inside `out`.
  for (; done + 64 <= size; done += 32, out += 24) {
    const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + done));
    const __m256i upper = _mm256_and_si256(above(text, 'A' - 1), below(text, 'Z' + 1));
    const __m256i lower = _mm256_and_si256(above(text, 'a' - 1), below(text, 'z' + 1));
    const __m256i digit = _mm256_and_si256(above(text, '0' - 1), below(text, '9' + 1));
    const __m256i plus = _mm256_cmpeq_epi8(text, _mm256_set1_epi8('+'));
    const __m256i slash = _mm256_cmpeq_epi8(text, _mm256_set1_epi8('/'));
    const __m256i valid = _mm256_or_si256(_mm256_or_si256(upper, lower),
                                          _mm256_or_si256(digit, _mm256_or_si256(plus, slash)));
    if (unsigned(_mm256_movemask_epi8(valid)) != 0xFFFFFFFFu) break;
    // After the check each byte lies in exactly one range, so the OR yields that range's offset:
    // 'a' (97) gets 26-97 = -71 and becomes 26.
    const __m256i offset = _mm256_or_si256(
        _mm256_or_si256(shift(upper, char(-'A')), shift(lower, char(26 - 'a'))),
        _mm256_or_si256(
            shift(digit, char(52 - '0')),
            _mm256_or_si256(shift(plus, char(62 - '+')), shift(slash, char(63 - '/')))));
    const __m256i values = _mm256_add_epi8(text, offset);
    const __m256i packed = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pairs), quads);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(packed, order), lanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
  }
  return done;
}

}  // namespace

std::size_t DecodeBase64Blocks(const unsigned char* in, std::size_t size, unsigned char* out) {
  // Asked once, on the first call; decodeBlocks must not run without a yes.
  static const bool haveAvx2 = __builtin_cpu_supports("avx2");
  return haveAvx2 ? decodeBlocks(in, size, out) : 0;
}

#else

std::size_t DecodeBase64Blocks(const unsigned char*, std::size_t, unsigned char*) { return 0; }

#endif

}  // namespace waybook
