#pragma once
// Marks whose category id names no category: no category shows them, and no
// export writes them, so they are found on open and can be given a category.

#include <cstddef>

#include "database/table/data_table.h"

namespace waybook {

inline constexpr const char* kRecoveredCategory = "Recovered";

// The marks whose "categoryid" is null or names no record of `cats`.
std::size_t CountOrphanMarks(const DataTable& cats, const DataTable& marks);

// Moves those marks into the category "Recovered" (made, visible, when there
// is none) as pending changes; the categories table then stands on it.
// Returns how many were moved.
std::size_t AdoptOrphanMarks(DataTable& cats, DataTable& marks);

}  // namespace waybook
