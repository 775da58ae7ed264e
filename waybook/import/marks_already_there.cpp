/*
 * Finds imported marks that a category of the marks table already holds and takes them out of the
 * import results. The presented records are scanned once into a sorted index of name hash and
 * first latitude; Holds looks up the candidates there, and `same` settles each on the stored
 * record itself. The index keeps record positions, not records, so the table has to stay as it was
 * between building and asking.
 */
#include "import/marks_already_there.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "database/datapacket/extended80.h"
#include "database/table/data_table.h"
#include "database/table/name_collation.h"
#include "import/import_log.h"

namespace waybook {
namespace {

constexpr double kEarthRadius = 6371008.8;  // metres, the mean radius
constexpr double kRadians = std::numbers::pi / 180;
// The latitudes of two points kSameMarkDistance apart differ by no more than
// this; the rest covers a latitude held as a float.
constexpr double kLatitudeWindow = kSameMarkDistance / kEarthRadius / kRadians + 1e-5;

// FNV-1a over the collation key of the name without its end blanks, so that
// names the name order holds equal (letter case, "ё" and "е") hash alike.
std::uint64_t nameHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  unsigned char key[256];
  const std::string_view trimmed = TrimBlanks(name);
  std::string longKey;
  std::string_view bytes;
  // Allows four key bytes for each byte of the name, so names of up to 64 bytes are hashed from
  // the stack buffer and longer ones through a string.
  if (4 * trimmed.size() <= sizeof key) {
    bytes = std::string_view(reinterpret_cast<const char*>(key),
                             NameCollationKey(trimmed, key, sizeof key));
  } else {
    AppendNameCollationKey(trimmed, longKey);
    bytes = longKey;
  }
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

double metresBetween(double lon1, double lat1, double lon2, double lat2) {
  const double dLat = std::sin((lat2 - lat1) * kRadians / 2);
  const double dLon = std::sin((lon2 - lon1) * kRadians / 2);
  const double a =
      dLat * dLat + std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians) * dLon * dLon;
  // Rounding can take the root just over 1 for opposite points, and asin would then give NaN.
  // std::min(1.0, x) also gives 1.0 for a NaN x, so a NaN coordinate comes out as half the globe
  // away, not as near.
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

// Must sort points into shapes as MarkShape does for stored ones, because `same` compares the two
// results. Equal ends make an area: A, B, A is msPolygon, while A, B, C is msPolyline.
TMarkShape shapeOf(const std::vector<TImportPoint>& points) {
  if (points.empty()) return TMarkShape::msNone;
  if (points.size() == 1) return TMarkShape::msPoint;
  const TImportPoint &first = points.front(), &last = points.back();
  return first.Lon == last.Lon && first.Lat == last.Lat ? TMarkShape::msPolygon
                                                        : TMarkShape::msPolyline;
}

bool entryLess(std::uint64_t hashA, float latA, std::uint64_t hashB, float latB) {
  return hashA != hashB ? hashA < hashB : latA < latB;
}

}  // namespace

MarksAlreadyThere::MarksAlreadyThere(const DataTable& marks, std::int64_t categoryId)
    : marks_(marks) {
  if (!marks.Active()) return;
  nameField_ = marks.Field("name");
  pointsField_ = marks.Field("lonlatarr");
  const std::size_t categoryField = marks.Field("categoryid");
  const int count = marks.RecordCount();
  entries_.reserve(std::size_t(count));
  for (int recNo = 0; recNo < count; ++recNo) {
    const Record& record = marks.PresentedRecord(recNo);
    if (record.IsNull(categoryField) || record.Int(categoryField) != categoryId) continue;
    const std::string_view points = record.Raw(pointsField_);
    if (points.size() < 24) continue;  // no points: nothing read is like it
    const auto* bytes = reinterpret_cast<const unsigned char*>(points.data());
    const Extended80 lon = Extended80::FromBytes(bytes), lat = Extended80::FromBytes(bytes + 10);
    // A NaN latitude would break the ordering that std::sort relies on, and no distance from a NaN
    // point is within the limit.
    if (lon.IsNaN() || lat.IsNaN()) continue;
    entries_.push_back({nameHash(record.Raw(nameField_)), static_cast<float>(lat.ToDouble()),
                        static_cast<std::uint32_t>(recNo)});
  }
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return entryLess(a.nameHash, a.firstLat, b.nameHash, b.firstLat);
  });
}

bool MarksAlreadyThere::Holds(const TImportedMark& mark) {
  if (mark.Points.empty() || entries_.empty()) return false;
  const std::uint64_t hash = nameHash(mark.Name);
  const double lat = mark.Points.front().Lat;
  // Marks no more than 10 m apart differ by at most about 0.00009 degrees of latitude, so 55.75
  // looks from about 55.7499 to 55.7501. Longitude is left to `same`, as its degrees shrink
  // towards the poles and jump at 180.
  const auto low = static_cast<float>(lat - kLatitudeWindow);
  const auto high = static_cast<float>(lat + kLatitudeWindow);
  auto it = std::lower_bound(
      entries_.begin(), entries_.end(), low,
      [&](const Entry& e, float value) { return entryLess(e.nameHash, e.firstLat, hash, value); });
  for (; it != entries_.end() && it->nameHash == hash && it->firstLat <= high; ++it) {
    if (same(*it, mark)) return true;
  }
  return false;
}

bool MarksAlreadyThere::same(const Entry& entry, const TImportedMark& mark) {
  const Record& record = marks_.PresentedRecord(int(entry.recNo));
  // Different names can share a hash, so the names themselves are compared, before the points are
  // decoded.
  if (CompareNamesIgnoringCase(TrimBlanks(record.Raw(nameField_)), TrimBlanks(mark.Name)) != 0) {
    return false;
  }
  DecodeMarkPoints(record.Raw(pointsField_), points_);
  if (points_.size() != mark.Points.size() || MarkShape(points_) != shapeOf(mark.Points)) {
    return false;
  }
  // Points are paired by index, so the direction in which a path was drawn counts.
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (!(metresBetween(points_[i].Lon, points_[i].Lat, mark.Points[i].Lon, mark.Points[i].Lat) <=
          kSameMarkDistance)) {
      return false;
    }
  }
  return true;
}

std::size_t DropMarksAlreadyThere(const DataTable& marks, std::int64_t categoryId,
                                  std::vector<TImportResult>& results) {
  MarksAlreadyThere there(marks, categoryId);
  std::size_t dropped = 0;
  for (TImportResult& result : results) {
    // Holds does not use up the stored mark it finds, so one stored mark can drop several alike in
    // the results.
    dropped += std::erase_if(result.Marks, [&](const TImportedMark& m) { return there.Holds(m); });
  }
  return dropped;
}

}  // namespace waybook
