#pragma once
// Marks of an import that the target category holds already.
//
// A mark is already there when the category holds one of the same name
// (without regard to letter case, as the name order folds Latin and Cyrillic
// letters, and to blanks at both ends), the same kind of shape (point, path
// or area), the same number of points and every point within
// kSameMarkDistance metres (great-circle) of the other's, in order.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/project/mark_geometry.h"
#include "import/imported_mark.h"

namespace waybook {

class DataTable;

inline constexpr double kSameMarkDistance = 10;  // metres

class MarksAlreadyThere {
 public:
  // Looks at the records `marks` presents (a marks table presents those of
  // its master's current category) whose "categoryid" is `categoryId`, no
  // others: found by name hash and first latitude, never compared pair by
  // pair. The table must not change while this object is used.
  MarksAlreadyThere(const DataTable& marks, std::int64_t categoryId);

  bool Holds(const TImportedMark& mark);

 private:
  struct Entry {
    std::uint64_t nameHash;
    float firstLat;
    std::uint32_t recNo;
  };
  bool same(const Entry& entry, const TImportedMark& mark);

  const DataTable& marks_;
  std::size_t nameField_ = 0, pointsField_ = 0;
  std::vector<Entry> entries_;  // sorted by name hash, then first latitude
  TArrayExtended points_;       // reused for each candidate
};

// Removes from the results every mark that the category holds already (see
// MarksAlreadyThere); marks alike within the results all stay. Returns the
// number removed.
std::size_t DropMarksAlreadyThere(const DataTable& marks, std::int64_t categoryId,
                                  std::vector<TImportResult>& results);

}  // namespace waybook
