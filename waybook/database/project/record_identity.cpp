/*
 * Tells records apart by their content instead of their id. IdentityFields picks field positions
 * from a table's definitions, and SameIdentity and IdentityKey then compare or encode just those
 * positions, which must fit the records passed.
 */
#include "database/project/record_identity.h"

#include <string_view>

namespace waybook {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<std::size_t> IdentityFields(const std::vector<FieldDef>& fields) {
  std::vector<std::size_t> identity;
  // The names drive the outer loop, so positions come in this order whatever the table's column
  // order.
  for (std::string_view name : {"categoryid", "name", "lonlatarr"}) {
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (sameName(fields[f].name, name)) identity.push_back(f);
    }
  }
  return identity;
}

bool SameIdentity(const Record& a, const Record& b, const std::vector<std::size_t>& fields) {
  for (std::size_t f : fields) {
    if (a.IsNull(f) != b.IsNull(f)) return false;
    if (!a.IsNull(f) && a.Raw(f) != b.Raw(f)) return false;
  }
  return true;
}

std::string IdentityKey(const Record& record, const std::vector<std::size_t>& fields) {
  std::string key;
  for (std::size_t f : fields) {
    if (record.IsNull(f)) {
      key += '\0';
      continue;
    }
    const std::string_view raw = record.Raw(f);
    // The length keeps neighbouring values apart: "ab", "c" gives 2:ab then 1:c, but "a", "bc"
    // gives 1:a then 2:bc.
    key += '\1';
    key += std::to_string(raw.size());
    key += ':';
    key += raw;
  }
  return key;
}

}  // namespace waybook
