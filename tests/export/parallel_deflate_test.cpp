// Parallel deflate: the stream inflates back to the input at every size
// around the chunk boundaries, CRC and size are those of the whole input,
// neither the pieces nor the number of threads change a byte, and priming
// each chunk with the data before it keeps the size that of one stream.

#include "export/parallel_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace waybook {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Placemarks as the KML writer makes them: names and descriptions put
// together from a few words, coordinates at random, and now and then a
// description of random bytes.
std::string KmlLikeText(std::size_t size, unsigned seed) {
  static const char* const kKinds[] = {"Родник", "Lake", "Часовня", "Camp",
                                       "Пещера", "Ford", "Кордон",  "Bridge"};
  static const char* const kPlaces[] = {"Ольховки", "Липовки", "Каменки", "Millbrook",
                                        "Заречья",  "Ashford", "Дубравы", "Полян"};
  static const char* const kNotes[] = {
      "Вода чистая, можно пить.", "Азимут &lt; 30° от тропы, подъём &gt; 300 м.",
      "Gate closed after dark.",  "Табличка: &quot;Частная территория&quot;.",
      "Подъезд на машине.",       "Good spring, 2 l/min in May."};
  std::mt19937 random(seed);
  const auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
  std::uniform_real_distribution<double> lon(20.0, 60.0), lat(40.0, 70.0);
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml>\r\n<Document>\r\n";
  text.reserve(size + 2048);
  for (int id = 1; text.size() < size; ++id) {
    char mark[1024];
    std::snprintf(mark, sizeof mark,
                  "      <Placemark>\r\n        <name>%s у %s №%d</name>\r\n"
                  "        <description>%s %s</description>\r\n"
                  "        <styleUrl>#style%d</styleUrl>\r\n        <Point>\r\n"
                  "          <coordinates>%.6f,%.6f,0</coordinates>\r\n"
                  "        </Point>\r\n      </Placemark>\r\n",
                  pick(kKinds), pick(kPlaces), id % 100, pick(kNotes), pick(kNotes),
                  static_cast<int>(random() % 12), lon(random), lat(random));
    text += mark;
    if (id % 100 == 0) {
      for (int i = 0; i < 200; ++i) text += static_cast<char>(random());
    }
  }
  text.resize(size);
  return text;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

struct Inflated {
  bool ended = false;        // the stream's last block was reached
  std::size_t trailing = 0;  // bytes left after the end of the stream
  std::string data;
};

Inflated RawInflate(const std::string& deflated) {
  Inflated result;
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) return result;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  stream.avail_in = static_cast<uInt>(deflated.size());
  char buffer[16384];
  int code = Z_OK;
  while (code == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    code = inflate(&stream, Z_NO_FLUSH);
    result.data.append(buffer, sizeof buffer - stream.avail_out);
  }
  result.ended = code == Z_STREAM_END;
  result.trailing = stream.avail_in;
  inflateEnd(&stream);
  return result;
}

std::uint32_t Crc32(const std::string& data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// The data cut at places given by a seed, with empty pieces among them, and
// always cut at the first chunk boundary and one byte either side of it.
std::vector<std::string_view> OddPieces(std::string_view data, unsigned seed) {
  static const std::size_t kLengths[] = {0, 1, 2, 13, 4093, 32767, 32768, 70001};
  std::mt19937 random(seed);
  std::vector<std::string_view> pieces{std::string_view()};
  for (std::size_t at = 0; at < data.size();) {
    std::size_t length = kLengths[random() % std::size(kLengths)];
    if (at < kChunk - 1 && at + length > kChunk - 1) length = kChunk - 1 - at;
    if (at == kChunk - 1) length = std::min<std::size_t>(length, 1);
    if (at == kChunk) pieces.emplace_back();
    length = std::min(length, data.size() - at);
    pieces.push_back(data.substr(at, length));
    at += length;
  }
  pieces.emplace_back();
  return pieces;
}

struct SizeCase {
  const char* name;
  std::size_t size;
  bool random;
};

const SizeCase kSizeCases[] = {
    {"empty", 0, false},
    {"one byte", 1, false},
    {"exactly one chunk", kChunk, false},
    {"one chunk and a byte", kChunk + 1, false},
    {"three chunks and a short tail", 3 * kChunk + 1000, false},
    {"random bytes, three chunks and a tail", 3 * kChunk + 1000, true},
};

TEST(ParallelDeflateTest, InflatesBackToTheInputAtEverySize) {
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(c.name);
    const std::string data = c.random ? RandomBytes(c.size, 7) : KmlLikeText(c.size, 7);
    const std::string_view whole = data;
    const DeflatedData deflated = ParallelDeflate({&whole, 1}, {.chunkSize = kChunk});
    const Inflated inflated = RawInflate(deflated.bytes);
    EXPECT_TRUE(inflated.ended);
    EXPECT_EQ(inflated.trailing, 0u);
    EXPECT_TRUE(inflated.data == data) << "inflated " << inflated.data.size() << " bytes";
    EXPECT_EQ(deflated.crc, Crc32(data));
    EXPECT_EQ(deflated.size, data.size());
  }
}

TEST(ParallelDeflateTest, PiecesAndThreadsDoNotChangeTheOutput) {
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(c.name);
    const std::string data = c.random ? RandomBytes(c.size, 11) : KmlLikeText(c.size, 11);
    const std::string_view whole = data;
    const DeflatedData reference =
        ParallelDeflate({&whole, 1}, {.chunkSize = kChunk, .threads = 1});
    for (unsigned seed : {1u, 2u, 3u}) {
      const std::vector<std::string_view> pieces = OddPieces(data, seed);
      for (unsigned threads : {1u, 2u, 5u}) {
        const DeflatedData split =
            ParallelDeflate(pieces, {.chunkSize = kChunk, .threads = threads});
        EXPECT_TRUE(split.bytes == reference.bytes)
            << "pieces " << seed << ", " << threads << " threads";
        EXPECT_EQ(split.crc, reference.crc);
        EXPECT_EQ(split.size, reference.size);
      }
    }
  }
  // No pieces at all is the empty input.
  const std::string_view empty;
  EXPECT_EQ(ParallelDeflate({}).bytes, ParallelDeflate({&empty, 1}).bytes);
}

// Level 9 in one stream, with the parameters the chunks use.
std::size_t SingleStreamSize(const std::string& data) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int code = deflate(&stream, Z_FINISH);
  const std::size_t size = code == Z_STREAM_END ? stream.total_out : 0;
  deflateEnd(&stream);
  return size;
}

TEST(ParallelDeflateTest, SizeIsWithinHalfAPercentOfOneStream) {
  const std::string data = KmlLikeText(5 << 20, 3);
  const std::string_view whole = data;
  const std::size_t single = SingleStreamSize(data);
  ASSERT_GT(single, 0u);
  const std::size_t parallel = ParallelDeflate({&whole, 1}).bytes.size();
  EXPECT_LE(parallel, single + single / 200) << "one stream: " << single;
  EXPECT_GE(parallel, single - single / 200) << "one stream: " << single;
}

}  // namespace
}  // namespace waybook
