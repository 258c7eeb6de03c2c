// The resource table of a fixture plug-in: a property list and nothing else, laid out field by field
// (4-byte units, no padding) so that it can be built at compile time and placed in a module's section.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SPMessages.h"
#include "TCResources.h"

namespace typecove_test {

struct FixturePropertyHead {
  char vendor[4];
  char key[4];
  uint32_t length;
};

struct FixturePropertyList {
  uint32_t count;
  FixturePropertyHead kindHead;
  char kind[4];
  FixturePropertyHead versionHead;
  uint32_t version;
  FixturePropertyHead entryHead;
  char entry[12];
  FixturePropertyHead nameHead;
  char name[16];
};

struct FixtureResourceTable {
  char magic[4];
  uint32_t count;
  char type[4];
  uint32_t id;
  uint32_t offset;
  uint32_t size;
  FixturePropertyList propertyList;
};
static_assert(sizeof(FixturePropertyList) == 4 + 4 * sizeof(FixturePropertyHead) + 4 + 4 + 12 + 16, "no padding");
static_assert(sizeof(FixtureResourceTable) == 24 + sizeof(FixturePropertyList), "no padding");

namespace fixture_detail {

constexpr void copy(char* to, const char* from, size_t count) {
  for (size_t i = 0; i < count; ++i) to[i] = from[i];
}

constexpr uint32_t textLength(const char* text) {
  uint32_t length = 0;
  while (text[length]) ++length;
  return length;
}

constexpr FixturePropertyHead head(const char* key, uint32_t length) {
  FixturePropertyHead property{};
  copy(property.vendor, kTCPiPLVendor, 4);
  copy(property.key, key, 4);
  property.length = length;
  return property;
}

}  // namespace fixture_detail

// kind: 4 characters; entry: at most 11 characters; name: at most 15 characters.
constexpr FixtureResourceTable fixtureResourceTable(const char* kind, uint32_t interfaceVersion,
                                                    const char* entry = kSPPluginEntryName,
                                                    const char* name = "Host Fixture") {
  using namespace fixture_detail;
  FixtureResourceTable table{};
  copy(table.magic, kTCResourceMagic, 4);
  table.count = 1;
  copy(table.type, kTCResourceTypePiPL, 4);
  table.id = kTCPiPLResourceID;
  table.offset = offsetof(FixtureResourceTable, propertyList);
  table.size = sizeof(FixturePropertyList);
  FixturePropertyList& list = table.propertyList;
  list.count = 4;
  list.kindHead = head(kTCPiPLKeyKind, 4);
  copy(list.kind, kind, 4);
  list.versionHead = head(kTCPiPLKeyInterfaceVersion, 4);
  list.version = interfaceVersion;
  list.entryHead = head(kTCPiPLKeyEntryPoint, textLength(entry) + 1);
  copy(list.entry, entry, textLength(entry));
  list.nameHead = head(kTCPiPLKeyName, textLength(name) + 1);
  copy(list.name, name, textLength(name));
  return table;
}

inline const uint8_t* bytesOf(const FixtureResourceTable& table) { return reinterpret_cast<const uint8_t*>(&table); }

}  // namespace typecove_test
