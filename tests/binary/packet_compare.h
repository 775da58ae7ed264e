#pragma once
// Comparing datapackets read from different forms, field by field.

#include <string>

#include "database/datapacket/datapacket.h"

namespace waybook::test {

// A field's value as the XML form writes it ("" for null).
std::string ValueText(const FieldDef& def, const Record& record, std::size_t field);

struct CompareOptions {
  bool compareNames = true;           // off: field names may differ, attribute names may not
  bool compareAttributeOrder = true;  // off: the FIELD attributes only as a set
};

// Adds a GoogleTest failure for every difference: definitions, parameters,
// change log, row states, null states and value texts.
void ExpectSamePacket(const Datapacket& expected, const Datapacket& actual,
                      CompareOptions options = {});

}  // namespace waybook::test
