// Parallel deflate: the stream inflates back to the input at every size
// around the chunk boundaries, CRC and size are those of the whole input,
// neither the pieces nor the number of threads change a byte, and priming
// each chunk with the data before it keeps the size that of one stream.
// Written as it comes, through a DeflateStream, the data gives the bytes of
// its chunks deflated one after the other whatever the sizes of the writes,
// and a stream left unfinished stops its threads.

#include "export/parallel_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "export/deflate_stream.h"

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

// One whole raw deflate stream of `data`, with its CRC and size.
void ExpectDeflatedFrom(const DeflatedData& deflated, const std::string& data) {
  const Inflated inflated = RawInflate(deflated.bytes);
  EXPECT_TRUE(inflated.ended);
  EXPECT_EQ(inflated.trailing, 0u);
  EXPECT_TRUE(inflated.data == data) << "inflated " << inflated.data.size() << " bytes";
  EXPECT_EQ(deflated.crc, Crc32(data));
  EXPECT_EQ(deflated.size, data.size());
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
    ExpectDeflatedFrom(ParallelDeflate({&whole, 1}, {.chunkSize = kChunk}), data);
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

// The stream as it is meant to be, made one chunk after the other: each
// chunk deflated on its own, primed with the 32 KiB of data before it, and
// ended by a sync flush, the last by the end of the stream. A wrong window
// would still inflate back to the data, but not give these bytes.
std::string ChunkByChunk(const std::string& data, std::size_t chunk) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return "<init>";
  std::string out;
  std::size_t begin = 0;
  do {
    const std::size_t end = std::min(begin + chunk, data.size());
    const bool last = end == data.size();
    deflateReset(&stream);
    const std::size_t from = begin - std::min<std::size_t>(begin, 32768);
    if (begin > 0) {
      deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(data.data() + from),
                           static_cast<uInt>(begin - from));
    }
    std::string buffer(deflateBound(&stream, end - begin) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + begin));
    stream.avail_in = static_cast<uInt>(end - begin);
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    if (deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH) != (last ? Z_STREAM_END : Z_OK)) {
      out = "<deflate>";
      break;
    }
    out.append(buffer.data(), buffer.size() - stream.avail_out);
    begin = end;
  } while (begin < data.size());
  deflateEnd(&stream);
  return out;
}

// Ways to write data to a stream: the calls' sizes.
enum class Writes { kOneCall, kBytes, kSevens, kOddWithEmpty };

void WriteTo(DeflateStream& stream, std::string_view data, Writes writes) {
  static const std::size_t kOddLengths[] = {0, 1, 2, 13, 4093, 0, 32767, 32768, 70001, 300};
  std::size_t call = 0;
  while (!data.empty()) {
    std::size_t length = data.size();
    if (writes == Writes::kBytes) length = 1;
    if (writes == Writes::kSevens) length = 7;
    if (writes == Writes::kOddWithEmpty) length = kOddLengths[call++ % std::size(kOddLengths)];
    length = std::min(length, data.size());
    stream.Write(data.substr(0, length));
    data.remove_prefix(length);
  }
  if (writes == Writes::kOddWithEmpty) stream.Write({});
}

// Chunks of 64 KiB, and chunks shorter than the window, which is then made
// of several chunks before.
TEST(DeflateStreamTest, WritesOfAnySizeGiveTheBatchOutput) {
  const struct {
    const char* name;
    std::size_t chunks;  // size in chunks, then bytes more
    std::size_t bytes;
    bool random;
  } sizes[] = {
      {"empty", 0, 0, false},
      {"one byte", 0, 1, false},
      {"exactly one chunk", 1, 0, false},
      {"one chunk and a byte", 1, 1, false},
      {"three chunks and a tail", 3, 1000, false},
      {"twenty chunks", 20, 0, false},
      {"random bytes, three chunks and a tail", 3, 1000, true},
  };
  const struct {
    const char* name;
    Writes writes;
  } patterns[] = {
      {"one call", Writes::kOneCall},
      {"1-byte calls", Writes::kBytes},
      {"7-byte calls", Writes::kSevens},
      {"odd calls with empty ones", Writes::kOddWithEmpty},
  };
  for (const std::size_t chunk : {kChunk, std::size_t{5000}}) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::string(size.name) + ", chunks of " + std::to_string(chunk));
      const std::size_t length = size.chunks * chunk + size.bytes;
      const std::string data = size.random ? RandomBytes(length, 5) : KmlLikeText(length, 5);
      const std::string_view whole = data;
      const DeflatedData batch = ParallelDeflate({&whole, 1}, {.chunkSize = chunk, .threads = 1});
      EXPECT_TRUE(batch.bytes == ChunkByChunk(data, chunk));
      ExpectDeflatedFrom(batch, data);
      for (const auto& pattern : patterns) {
        for (const unsigned threads : {1u, 3u}) {
          DeflateStream stream({.chunkSize = chunk, .threads = threads});
          WriteTo(stream, data, pattern.writes);
          const DeflatedData streamed = stream.Finish();
          EXPECT_TRUE(streamed.bytes == batch.bytes)
              << pattern.name << ", " << threads << " threads";
          EXPECT_EQ(streamed.crc, batch.crc);
          EXPECT_EQ(streamed.size, batch.size);
        }
      }
    }
  }
}

// Runs `work` on a thread of its own; false when it has not returned within
// the limit (the thread is then left to itself).
bool ReturnsWithin(std::chrono::seconds limit, std::function<void()> work) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> returned = done->get_future();
  std::thread([work = std::move(work), done] {
    work();
    done->set_value();
  }).detach();
  return returned.wait_for(limit) == std::future_status::ready;
}

// The caller fails after writing part of a document: the stream is
// destroyed with chunks queued, in work or not yet handed over.
TEST(DeflateStreamTest, AnUnfinishedStreamIsDestroyedWithoutWaitingForTheRest) {
  const auto data = std::make_shared<const std::string>(KmlLikeText(24 * kChunk + 100, 9));
  const struct {
    const char* name;
    std::size_t bytes;
  } cases[] = {
      {"nothing written", 0},
      {"half a chunk", kChunk / 2},
      {"two chunks", 2 * kChunk},
      {"many chunks", data->size()},
  };
  for (const auto& c : cases) {
    for (const unsigned threads : {1u, 2u, 4u}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
      const bool returned = ReturnsWithin(std::chrono::seconds(60), [data, c, threads] {
        DeflateStream stream({.chunkSize = kChunk, .threads = threads});
        WriteTo(stream, std::string_view(*data).substr(0, c.bytes), Writes::kOddWithEmpty);
      });
      ASSERT_TRUE(returned) << "the stream did not stop";
    }
  }
}

}  // namespace
}  // namespace waybook
