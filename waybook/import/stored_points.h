#pragma once
// An imported point list in the form the marks table stores ("lonlatarr")
// and the four bound fields of the mark.

#include <string>
#include <vector>

#include "import/imported_mark.h"

namespace waybook {

// The 24-byte records of the points: longitude and latitude as 80-bit x87
// extended values holding the doubles exactly (bytes 0-7 the significand with
// its integer bit, bytes 8-9 sign and biased exponent), then four zero bytes.
std::string EncodeStoredPoints(const std::vector<TImportPoint>& points);

// The bounds of a mark's points as the table keeps them: "lonL" the least
// longitude, "latT" the greatest latitude, "LonR" the greatest longitude,
// "LatB" the least latitude.
struct TMarkBounds {
  double West = 0;
  double North = 0;
  double East = 0;
  double South = 0;
};

// The bounds of a list that is not empty.
TMarkBounds MarkBounds(const std::vector<TImportPoint>& points);

}  // namespace waybook
