#pragma once
// What makes a record the same record when its id cannot be trusted (the
// table was renumbered, or ids were given anew): its content. A mark is
// known by its category, name and points; a category by its name.

#include <cstddef>
#include <string>
#include <vector>

#include "database/datapacket/field_def.h"
#include "database/datapacket/record.h"

namespace waybook {

// The positions of the fields that tell one record from another: those of
// "categoryid", "name" and "lonlatarr" that the table has.
std::vector<std::size_t> IdentityFields(const std::vector<FieldDef>& fields);

// Both records hold the same values (nulls alike) in every identity field.
bool SameIdentity(const Record& a, const Record& b, const std::vector<std::size_t>& fields);

// The values of the identity fields as one text, nulls told from empty
// values: records with the same key are the same record by content.
std::string IdentityKey(const Record& record, const std::vector<std::size_t>& fields);

}  // namespace waybook
